// Serves the built page on 127.0.0.1, compressed as a web host would, for playing and tests.
//
//     node app/web/serve.mjs DIR [PORT]
//
// Only files inside DIR are served, and only by their plain names: the page needs no more.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 8765);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webp': 'image/webp',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.json': 'application/json',
};
// Pictures are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.ttf', '.json']);
const cache = new Map();

async function body(path) {
  const bytes = await readFile(path);
  const known = cache.get(path);
  if (known && known.plain.equals(bytes)) return known;
  const entry = { plain: bytes, gzip: compressible.has(extname(path)) ? gzipSync(bytes, { level: 9 }) : null };
  cache.set(path, entry);
  return entry;
}

const server = createServer(async (request, response) => {
  try {
    const url = new URL(request.url, 'http://localhost');
    let name = decodeURIComponent(url.pathname);
    if (name === '/') name = '/index.html';
    const path = resolve(join(root, name));
    if (!path.startsWith(root + sep) || !/^\/[\w.-]+$/.test(name) || !types[extname(path)]) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const entry = await body(path);
    const gzip = entry.gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const data = gzip ? entry.gzip : entry.plain;
    const headers = { 'Content-Type': types[extname(path)], 'Content-Length': data.length, 'Cache-Control': 'no-cache' };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : data);
  } catch (error) {
    const missing = error && error.code === 'ENOENT';
    response.writeHead(missing ? 404 : 500, { 'Content-Type': 'text/plain' }).end(missing ? 'not found\n' : 'error\n');
  }
});
server.on('error', (error) => {
  console.error(`tazzle: cannot serve on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Tazzle is served at http://127.0.0.1:${port}/`);
});
