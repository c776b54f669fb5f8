// A static file server for the web page on the loopback address: `node scripts/web_serve.mjs FOLDER [PORT]`
// prints the address to open. The browser tests import serveFolder to serve the same way on a free port.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

// The page loads only its own external scripts and styles, so it is served under a strict policy that
// a page with inline script or style, or one that evaluates strings as code, would break.
export const CONTENT_SECURITY_POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// Sent compressed to a browser that takes it, as static hosts send them: the text files and the
// WebAssembly (a third of its size), in Brotli where the browser names it, gzip otherwise. PNGs are
// compressed already.
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.txt', '.css', '.webmanifest']);
const COMPRESS = {
  br: (body) => promisify(brotliCompress)(body, {
    params: { [zlib.BROTLI_PARAM_QUALITY]: zlib.BROTLI_MAX_QUALITY, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length },
  }),
  gzip: (body) => promisify(gzip)(body, { level: zlib.Z_BEST_COMPRESSION }),
};

// The coding an Accept-Encoding header takes for a compressible file: 'br' where it names Brotli with
// a weight above 0 and no lower than gzip's, else 'gzip' where it takes gzip, named or through "*",
// with a weight above 0 ("gzip;q=0" refuses it), else null: the file as it is. "*" alone gets gzip,
// which every client that asks for anything decodes.
export function acceptedCoding(header) {
  const named = {};
  let any = null;
  for (const part of (header || '').toLowerCase().split(',')) {
    const [coding, ...params] = part.split(';').map((item) => item.trim());
    const weight = params.find((param) => param.startsWith('q='));
    const q = weight === undefined ? 1 : Number(weight.slice(2));
    if (coding === 'gzip' || coding === 'x-gzip') named.gzip = q;
    else if (coding === 'br') named.br = q;
    else if (coding === '*') any = q;
  }
  const gzipWeight = named.gzip ?? any ?? 0;
  if (named.br > 0 && named.br >= gzipWeight) return 'br';
  return gzipWeight > 0 ? 'gzip' : null;
}

// Serves the files under folder, and only those, on 127.0.0.1 (or host, another loopback address);
// port 0 picks a free one. policy false leaves out the Content-Security-Policy (a test's embedding
// page, of another site, frames the game). Resolves to the server once it listens
// (server.address().port is the port). hold, for the tests, is given each path asked for before it is
// answered, and resolves to true to answer it or false to drop the connection as a lost network does.
export function serveFolder(folder, port, { host = '127.0.0.1', policy = true, hold = null } = {}) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    if (hold && !(await hold(name))) {
      request.socket.destroy();
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404).end();
      return;
    }
    try {
      let body = await readFile(file);
      const type = path.extname(file);
      const coding = COMPRESSIBLE.has(type) ? acceptedCoding(request.headers['accept-encoding']) : null;
      // Compressed on each answer: the files change under a running server (a rebuild, the update tests).
      if (coding) body = await COMPRESS[coding](body);
      response.writeHead(200, {
        'Content-Type': TYPES[type] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ...(COMPRESSIBLE.has(type) ? { Vary: 'Accept-Encoding' } : {}),
        ...(coding ? { 'Content-Encoding': coding } : {}),
        ...(policy ? { 'Content-Security-Policy': CONTENT_SECURITY_POLICY } : {}),
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] ?? 8000);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node scripts/web_serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  serveFolder(folder, port).then(
    (server) => {
      console.log(`Quorvale is ready: open http://127.0.0.1:${server.address().port}/ in your browser (Ctrl+C stops the server).`);
    },
    (error) => {
      console.error(`web_serve: cannot serve on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    });
}
