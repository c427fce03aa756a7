// The page server (app/web/serve.mjs) as a careless user or an attacker meets it, run as its own
// process on a free port of 127.0.0.1 over small sites made for each case: links out of the
// folder, a FIFO, broken requests and a folder under a file's name, two hundred clients of one
// big file at once (some hanging up half way), bad arguments. Each server is stopped again; the whole takes seconds.
//
//     node tests/web/server.mjs [SERVER]      (SERVER: another copy of serve.mjs to hold to this)
import { execFileSync, spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { get } from 'node:http';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const serverScript = resolve(process.argv[2] || join(dirname(fileURLToPath(import.meta.url)), '../../app/web/serve.mjs'));
const scratch = mkdtempSync(join(tmpdir(), 'tazzle-serve-'));
const running = new Set();

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}
// Nothing is left behind, also when a step throws half way.
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
  rmSync(scratch, { recursive: true, force: true });
});
function finish() {
  process.exit(failures === 0 ? 0 : 1);
}
// A server that stalls must fail the run, not hang it.
setTimeout(() => {
  check(false, 'the run ends within 60 s');
  finish();
}, 60000).unref();

function site(name, files) {
  const dir = join(scratch, name);
  mkdirSync(dir);
  for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
  return dir;
}

async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

// The server's exit code and what it wrote, or `code: null` when it was still running after
// `ms` (and was then stopped).
function runToExit(args, ms = 5000) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [serverScript, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    running.add(child);
    let stdout = '', stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), ms);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      running.delete(child);
      done({ code: signal ? null : code, stdout, stderr });
    });
  });
}

// A server for `dir`, once it says it is listening; `said()` is what it has written to stderr.
async function start(dir) {
  const port = await freePort();
  const child = spawn(process.execPath, [serverScript, dir, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  await new Promise((ready, failed) => {
    child.stdout.once('data', ready);
    child.once('exit', (code) => failed(new Error(`the server stopped (${code})`)));
  });
  const exited = new Promise((done) => child.once('exit', done));
  return {
    port,
    pid: child.pid,
    said: () => stderr,
    stop: async () => {
      child.kill();
      await exited;
      running.delete(child);
    },
  };
}

// One request written as is, so that malformed ones can be sent too: the status (a number, or
// 'no answer' when none came within `ms`) and the body.
function raw(port, text, ms = 3000) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    const answer = () => {
      const all = Buffer.concat(chunks).toString('latin1');
      const status = /^HTTP\/1\.1 (\d{3})/.exec(all);
      const end = all.indexOf('\r\n\r\n');
      const headers = {};
      for (const line of all.slice(0, end).split('\r\n').slice(1)) {
        const colon = line.indexOf(':');
        if (colon > 0) headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      done({ status: status ? Number(status[1]) : 'no answer', headers, body: all.slice(end + 4) });
    };
    const timer = setTimeout(() => { socket.destroy(); answer(); }, ms);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(timer); answer(); });
    socket.write(text);
  });
}
const getOf = (target) => `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`;
const request = (port, target, ms) => raw(port, getOf(target), ms);

// 0 once the process has gone.
function residentMb(pid, field) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]) / 1024;
  } catch {
    return 0;
  }
}

// ---- bad arguments: one line and exit code 2, never a stack trace or a server that serves nothing

{
  const dir = site('arguments', { 'index.html': '<p>page</p>' });
  const cases = [
    [[dir, 'abc'], 'abc'],
    [[dir, '-1'], '-1'],
    [[dir, '99999'], '99999'],
    [[dir, '1.5'], '1.5'],
    [[dir, '0'], '"0"'],
    [[dir, '65536'], '65536'],
    [[join(scratch, 'no-such-folder'), String(await freePort())], 'no-such-folder'],
    [[join(dir, 'index.html'), String(await freePort())], 'index.html'],
  ];
  const results = await Promise.all(cases.map(([args]) => runToExit(args)));
  cases.forEach(([args, named], i) => {
    const { code, stdout, stderr } = results[i];
    const lines = stderr.split('\n').filter((l) => l !== '');
    check(code === 2 && lines.length === 1 && lines[0].includes(named) && stdout === '',
          `serve.mjs ${args.join(' ')}: one line naming ${named}, exit 2 (exit ${code}, ${lines.length} lines: ${lines[0]})`);
  });
}

// ---- links: only what really lies in the folder, even when the folder itself is reached by a link

{
  const outside = site('outside', { 'secret.json': '{"secret": "outside the site"}' });
  const dir = site('links', { 'index.html': '<p>page</p>', 'a.js': 'var a = 1;\n' });
  symlinkSync('/etc/passwd', join(dir, 'passwd.html'));
  symlinkSync(join(outside, 'secret.json'), join(dir, 'leak.json'));
  symlinkSync('../outside/secret.json', join(dir, 'relative.json'));
  symlinkSync('a.js', join(dir, 'inside.js'));
  const link = join(scratch, 'site-link');
  symlinkSync(dir, link);
  const server = await start(link);
  const cases = [
    ['/', 200, '<p>page</p>'],
    ['/inside.js', 200, 'var a = 1;\n'],
    ['/passwd.html', 404],
    ['/leak.json', 404],
    ['/relative.json', 404],
  ];
  for (const [target, status, body] of cases) {
    const got = await request(server.port, target);
    const leaked = /root:|outside the site/.test(got.body);
    check(got.status === status && (body === undefined || got.body === body) && !leaked,
          `${target} through a link to the site: ${status} (${got.status}${leaked ? ', and what the link points at' : ''})`);
  }
  await server.stop();
}

// ---- what is not a regular file is never opened: a FIFO, a device

{
  const dir = site('special', { 'index.html': '<p>page</p>' });
  execFileSync('mkfifo', [join(dir, 'fifo.js')]);
  let device = true;
  try {
    execFileSync('mknod', [join(dir, 'null.js'), 'c', '1', '3'], { stdio: 'ignore' });
  } catch {
    device = false;
    console.log('(no device node: mknod is not allowed here)');
  }
  const server = await start(dir);
  // More than the four file threads a read of a FIFO would each take for good.
  const fifo = await Promise.all(Array.from({ length: 8 }, () => request(server.port, '/fifo.js')));
  check(fifo.every((r) => r.status === 404), `a FIFO named fifo.js, asked for 8 times at once: 404 each (${[...new Set(fifo.map((r) => r.status))]})`);
  if (device) {
    const node = await request(server.port, '/null.js');
    check(node.status === 404, `a character device named null.js: 404 (${node.status})`);
  }
  const began = Date.now();
  const page = await request(server.port, '/index.html', 2000);
  check(page.status === 200 && page.body === '<p>page</p>',
        `then /index.html answers promptly (${page.status} after ${Date.now() - began} ms)`);
  await server.stop();
}

// ---- a client's mistakes are the client's: 400 or 404, never 500, and the server serves on

{
  const dir = site('requests', { 'index.html': '<p>page</p>', 'a.js': 'var a = 1;\n' });
  mkdirSync(join(dir, 'x.js'));
  const server = await start(dir);
  const cases = [
    ['a cut percent sequence', getOf('/%E0%A4%A'), 400],
    ['a lone %', getOf('/%'), 400],
    ['% not followed by hex', getOf('/%zz.js'), 400],
    ['a percent sequence that is not UTF-8', getOf('/%ff.js'), 400],
    ['a target without its leading /', getOf('a.js'), 400],
    ['the target *', getOf('*'), 400],
    ['a request line that is not HTTP', 'HELLO THERE\r\n\r\n', 400],
    ['an encoded NUL', getOf('/a%00.js'), 404],
    ['an encoded /', getOf('/..%2Fetc%2Fpasswd'), 404],
    ['a name too long for the file system', getOf(`/${'a'.repeat(300)}.js`), 404],
    ['a file that is not there', getOf('/nothing.js'), 404],
    ['a folder named x.js', getOf('/x.js'), 404],
    ['a type the page has no use for', getOf('/index.txt'), 404],
    ['a POST', 'POST /a.js HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n', 405],
    ['the absolute form', getOf(`http://127.0.0.1:${server.port}/a.js?v=2`), 200],
  ];
  for (const [what, text, status] of cases) {
    const got = await raw(server.port, text);
    check(got.status === status, `${what}: ${status} (${got.status})`);
  }
  const after = await request(server.port, '/a.js');
  check(after.status === 200 && after.body === 'var a = 1;\n', `and then /a.js is served (${after.status})`);
  await server.stop();
}

// ---- caching as a host would: a year for a name that carries its content's hash, no-cache for ----
// ---- the page, the manifest and the service worker, which lead to those names ------------------

{
  const dir = site('caching', {
    'index.html': '<p>page</p>',
    'manifest.json': '{}',
    'sw.js': 'self.x = 1;\n',
    'tazzle.3f9a0c1e2b4d.js': 'var a = 1;\n',
    'tazzle.3f9a0c1e2b4d.wasm': 'wasm',
    'tiles.0123abcd.webp': 'webp',
    'font.0123456789abcdef.ttf': 'ttf',
    'tazzle.3F9A0C1E2B4D.js': 'var b = 2;\n',
    'tazzle.3f9a0c1.js': 'var c = 3;\n',
    'tazzle3f9a0c1e2b4d.js': 'var d = 4;\n',
  });
  const server = await start(dir);
  const year = 'public, max-age=31536000, immutable';
  const cases = [
    ['/', 'no-cache', true],
    ['/index.html', 'no-cache', true],
    ['/manifest.json', 'no-cache', true],
    ['/sw.js', 'no-cache', true],
    ['/tazzle.3f9a0c1e2b4d.js', year, true],
    ['/tazzle.3f9a0c1e2b4d.wasm', year, true],
    ['/tiles.0123abcd.webp', year, false],
    ['/font.0123456789abcdef.ttf', year, true],
    // Not the build's form of a hash: asked after like any other file.
    ['/tazzle.3F9A0C1E2B4D.js', 'no-cache', true],
    ['/tazzle.3f9a0c1.js', 'no-cache', true],
    ['/tazzle3f9a0c1e2b4d.js', 'no-cache', true],
  ];
  for (const [target, cache, compressible] of cases) {
    for (const encoding of ['gzip', null]) {
      const got = await raw(server.port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n${encoding ? `Accept-Encoding: ${encoding}\r\n` : ''}Connection: close\r\n\r\n`);
      const h = got.headers;
      const gzipped = h['content-encoding'] === 'gzip';
      check(got.status === 200 && h['cache-control'] === cache && gzipped === (compressible && encoding === 'gzip') &&
            (h.vary === 'Accept-Encoding') === compressible,
            `${target}${encoding ? ' to a browser that takes gzip' : ''}: Cache-Control "${cache}"${gzipped ? ', gzipped' : ''} (${got.status}, "${h['cache-control']}", encoding ${h['content-encoding'] || 'none'}, Vary ${h.vary || 'none'})`);
    }
  }
  const missingFile = await request(server.port, '/gone.0123abcd.js');
  check(missingFile.status === 404 && missingFile.headers['cache-control'] === undefined,
        `a hashed name that is not there: 404, and nothing says to keep it (${missingFile.status}, "${missingFile.headers['cache-control']}")`);
  await server.stop();
}

// ---- two hundred clients of a 20 MB file at once: streamed, so the server stays small, and ----
// ---- every file it opened is closed again, also for the clients that hang up half way ---------

{
  const size = 20 << 20;
  const clients = 200;
  const boundMb = 300;
  const dir = site('big', { 'index.html': '<p>page</p>' });
  const bytes = randomBytes(size);
  writeFileSync(join(dir, 'big.wasm'), bytes);
  const digest = createHash('sha256').update(bytes).digest('hex');
  const server = await start(dir);
  const openFiles = () => readdirSync(`/proc/${server.pid}/fd`).length;
  const filesBefore = openFiles();

  let peakMb = 0;
  let over = false;
  const sampler = setInterval(() => {
    peakMb = Math.max(peakMb, residentMb(server.pid, 'VmRSS'));
    // Past the bound the run has failed; the server is stopped before it takes the machine's memory.
    if (peakMb > boundMb && !over) {
      over = true;
      server.stop();
    }
  }, 20);

  // Every client asks, holds its response unread until all have begun, then reads it all:
  // a server that keeps what it sends in memory then holds every copy at once. One in ten hangs
  // up once its response has begun, and one in ten as soon as it has asked.
  const leaves = (i) => (i % 10 === 1 ? 'midway' : i % 10 === 2 ? 'at once' : null);
  const staying = Array.from({ length: clients }, (_, i) => i).filter((i) => !leaves(i)).length;
  let begun = 0;
  let release;
  const allBegun = new Promise((done) => { release = done; });
  const responses = Array.from({ length: clients }, (_, i) => new Promise((done) => {
    const req = get({ host: '127.0.0.1', port: server.port, path: '/big.wasm', agent: false, headers: { 'Accept-Encoding': 'gzip' } }, (response) => {
      if (leaves(i)) {
        req.destroy();
        done({ left: true });
        return;
      }
      response.pause();
      if (++begun === staying) release();
      const hash = i === 0 ? createHash('sha256') : null;
      let received = 0;
      response.on('data', (chunk) => {
        received += chunk.length;
        if (hash) hash.update(chunk);
      });
      response.on('end', () => done({ status: response.statusCode, received, digest: hash && hash.digest('hex') }));
      response.on('error', () => done({ status: 'cut', received }));
      allBegun.then(() => setTimeout(() => response.resume(), 500));
    });
    if (leaves(i) === 'at once') req.on('finish', () => { req.destroy(); done({ left: true }); });
    req.on('error', () => done(leaves(i) ? { left: true } : { status: 'error', received: 0 }));
  }));
  const results = await Promise.race([Promise.all(responses), new Promise((done) => setTimeout(() => done(null), 40000))]);
  clearInterval(sampler);
  const stayed = results ? results.filter((r) => !r.left) : [];
  const whole = stayed.length === staying && stayed.every((r) => r.status === 200 && r.received === size);
  if (!over) peakMb = Math.max(peakMb, residentMb(server.pid, 'VmHWM'));
  check(!over && whole && results[0].digest === digest,
        `${clients} clients at once: the ${staying} that stay each get the 20 MB file whole (${stayed.filter((r) => r.received === size).length} did)`);
  check(peakMb < boundMb, `the server stays under ${boundMb} MB resident meanwhile (${over ? 'over' : 'peak'} ${peakMb.toFixed(0)} MB)`);
  if (!over) {
    let filesAfter = openFiles();
    for (let waited = 0; filesAfter > filesBefore && waited < 3000; waited += 100) {
      await new Promise((done) => setTimeout(done, 100));
      filesAfter = openFiles();
    }
    // A file left open shows as more descriptors, or, once the garbage collector has found it,
    // as Node's warning that it closed one.
    const said = server.said().split('\n')[0];
    check(filesAfter <= filesBefore && said === '',
          `and then it has no more files open than before (${filesAfter}, against ${filesBefore}${said ? `; said "${said}"` : ''})`);
    await server.stop();
  }
}

finish();
