// A static file server for the web page on the loopback address: `node scripts/web_serve.mjs FOLDER [PORT]`
// prints the address to open. The browser tests import serveFolder to serve the same way on a free port.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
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
