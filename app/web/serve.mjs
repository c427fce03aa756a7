// Serves the built page on 127.0.0.1, compressed as a web host would, for playing and tests.
//
//     node app/web/serve.mjs DIR [PORT]        (DIR defaults to ., PORT to 8765)
//
// TAZZLE_SERVE_LOG=FILE adds every request to FILE as it comes.
//
// Only regular files directly inside DIR are served, by their plain names, and only when their
// real path (every symlink followed) lies inside DIR's real path: the page needs no more, and a
// link out of the folder must not hand out what it points at. Everything else is not found.
// Files are streamed from disk, so what the server holds stays small however much is asked of it.
import { createServer } from 'node:http';
import { appendFileSync, constants, realpathSync, statSync } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { finished } from 'node:stream';
import { createGzip, gzipSync } from 'node:zlib';
import { extname, join, sep } from 'node:path';

function refuse(problem) {
  console.error(`serve.mjs: ${problem} (usage: node app/web/serve.mjs DIR [PORT])`);
  process.exit(2);
}

const [folder = '.', portText = '8765', ...extra] = process.argv.slice(2);
if (extra.length > 0) refuse(`unexpected argument "${extra[0]}"`);
if (!/^[1-9][0-9]*$/.test(portText) || Number(portText) > 65535) {
  refuse(`the port must be a whole number from 1 to 65535, not "${portText}"`);
}
const port = Number(portText);
let root;
try {
  root = realpathSync(folder);
} catch (error) {
  refuse(error.code === 'ENOENT' ? `there is no folder "${folder}"` : `cannot open the folder "${folder}" (${error.code})`);
}
if (!statSync(root).isDirectory()) refuse(`"${folder}" is not a folder`);
const inside = root.endsWith(sep) ? root : root + sep;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webp': 'image/webp',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
};
// A name that carries its content's hash (`tazzle.3f9a0c1e2b4d.wasm`: a dot, 8 to 64 lowercase
// hex digits, the extension) never names other bytes, so a browser or a proxy may keep it a
// year without asking again. Every other file (the page, the manifest, the service worker) is
// asked after each time, since it is what leads to the hashed names of the build in use.
const hashedName = /\.[0-9a-f]{8,64}\.[a-z0-9]+$/;
const lasting = 'public, max-age=31536000, immutable';
// Pictures and WOFF2 fonts are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.ttf', '.json']);

// A file is compressed once per version of it and kept so (the page's largest is about a
// megabyte); one over 8 MB goes out as it is, streamed, rather than held whole in memory.
const largestCompressed = 8 << 20;
const cacheBytes = 64 << 20;
const compressed = new Map(); // real path -> { version, bytes, gzip: Promise<Buffer> }, least recently used first

function reply(response, status, text, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain', ...headers }).end(`${text}\n`);
}

// The file name a request target asks for; or the status that answers it when the target is
// malformed (400) or cannot name a file served here (404).
function askedName(target) {
  let path = target;
  // The absolute form a proxy sends: the path is what follows the host.
  const absolute = /^https?:\/\/[^/?#]*/i.exec(path);
  if (absolute) {
    path = path.slice(absolute[0].length);
    if (!path.startsWith('/')) path = `/${path}`;
  }
  if (!path.startsWith('/')) return { status: 400 };
  path = path.replace(/[?#].*$/s, '');
  let name;
  try {
    name = decodeURIComponent(path);
  } catch {
    return { status: 400 };
  }
  if (name === '/') name = '/index.html';
  if (!/^\/[\w.-]+$/.test(name) || name === '/.' || name === '/..' || !types[extname(name)]) return { status: 404 };
  return { name: name.slice(1) };
}

// What a lookup may meet in a site that simply lacks the file: answered as not found.
const missing = new Set(['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG', 'EACCES', 'EPERM']);

// The open file and its status when `name` is a regular file whose real path lies in the site,
// else null. The path is looked at before anything is opened, so that nothing else is opened at
// all (a FIFO's open or read waits for a writer forever and takes a file thread with it; a
// device may do anything); the descriptor is then checked to be that very file, in case the path
// changed in between, and opened non-blocking so that even then it cannot wait.
async function openServed(name) {
  let real, before;
  try {
    real = await realpath(join(root, name));
    if (!real.startsWith(inside)) return null;
    before = await stat(real);
  } catch (error) {
    if (missing.has(error.code)) return null;
    throw error;
  }
  if (!before.isFile()) return null;
  let file;
  try {
    file = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW | constants.O_NOCTTY);
  } catch (error) {
    if (missing.has(error.code)) return null;
    throw error;
  }
  try {
    const info = await file.stat();
    if (info.isFile() && info.dev === before.dev && info.ino === before.ino) return { file, info, real };
  } catch (error) {
    await file.close();
    throw error;
  }
  await file.close();
  return null;
}

// At most `size` bytes from the start of the open file, however it has grown since; a stream
// that ends with fewer found the file cut short meanwhile.
const readStream = (file, size, autoClose) => file.createReadStream({ start: 0, end: size - 1, autoClose });

function compress(file, size) {
  if (size === 0) return Promise.resolve(gzipSync(Buffer.alloc(0), { level: 9 }));
  return new Promise((done, failed) => {
    const source = readStream(file, size, false);
    const gzip = createGzip({ level: 9 });
    const chunks = [];
    source.on('error', failed);
    gzip.on('error', failed);
    gzip.on('data', (chunk) => chunks.push(chunk));
    gzip.on('end', () => (source.bytesRead === size ? done(Buffer.concat(chunks)) : failed(new Error('the file changed while it was read'))));
    source.pipe(gzip);
  });
}

// The compressed file, made at most once for each version of it, however many ask at once.
function gzipped({ file, info, real }) {
  const version = `${info.dev}:${info.ino}:${info.size}:${info.mtimeMs}:${info.ctimeMs}`;
  const known = compressed.get(real);
  compressed.delete(real);
  if (known && known.version === version) {
    compressed.set(real, known);
    return known.gzip;
  }
  const entry = { version, bytes: 0, gzip: compress(file, info.size) };
  compressed.set(real, entry);
  entry.gzip.then((data) => {
    entry.bytes = data.length;
    let total = 0;
    for (const e of compressed.values()) total += e.bytes;
    for (const [path, e] of compressed) {
      if (total <= cacheBytes || e === entry) break;
      total -= e.bytes;
      compressed.delete(path);
    }
  }, () => {
    if (compressed.get(real) === entry) compressed.delete(real);
  });
  return entry.gzip;
}

async function serve(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    reply(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    return;
  }
  const asked = askedName(request.url);
  if (asked.status) {
    reply(response, asked.status, asked.status === 400 ? 'bad request' : 'not found');
    return;
  }
  const served = await openServed(asked.name);
  if (!served) {
    reply(response, 404, 'not found');
    return;
  }
  const { file, info } = served;
  const extension = extname(asked.name);
  const headers = { 'Content-Type': types[extension], 'Cache-Control': hashedName.test(asked.name) ? lasting : 'no-cache' };
  // A cache between here and the browser keeps the gzipped and the plain answer apart.
  if (compressible.has(extension)) headers.Vary = 'Accept-Encoding';
  let streaming = false;
  try {
    if (compressible.has(extension) && info.size <= largestCompressed &&
        /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      const data = await gzipped(served);
      response.writeHead(200, { ...headers, 'Content-Length': data.length, 'Content-Encoding': 'gzip' });
      response.end(request.method === 'HEAD' ? undefined : data);
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Length': info.size });
    if (request.method === 'HEAD' || info.size === 0) {
      response.end();
      return;
    }
    // Read no faster than the client takes it. A file cut short while it is sent ends the
    // connection, so that the client sees the response incomplete rather than waiting on it.
    const stream = readStream(file, info.size, true);
    streaming = true;
    stream.on('error', () => response.destroy());
    stream.on('end', () => (stream.bytesRead === info.size ? response.end() : response.destroy()));
    // Also when the client went away while the file was being opened, before any of this.
    finished(response, () => stream.destroy());
    stream.pipe(response, { end: false });
  } finally {
    if (!streaming) await file.close();
  }
}

// With TAZZLE_SERVE_LOG naming a file, each request's method and target are added to it, a
// JSON line each (a test counts what reached the server).
const requestLog = process.env.TAZZLE_SERVE_LOG || '';

const server = createServer((request, response) => {
  if (requestLog) appendFileSync(requestLog, `${JSON.stringify([request.method, request.url])}\n`);
  serve(request, response).catch(() => {
    if (!response.headersSent) reply(response, 500, 'error');
    else response.destroy();
  });
});
server.on('error', (error) => {
  console.error(`tazzle: cannot serve on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Tazzle is served at http://127.0.0.1:${port}/`);
});
