// A `vestrow-host studio` for a test: started on a scene in a scratch folder
// with --no-browser, its address read from what it prints, and requests to it
// as the page makes them.
import { spawn } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import { hostProgram } from './support.mjs';

// Starts the studio in `cwd` with `args` after the command; resolves once it
// prints its address. stop() interrupts it (twice when it asks) and resolves
// with its exit code and output.
export function startStudio(args, cwd) {
  const child = spawn(hostProgram(), ['studio', ...args, '--no-browser'], { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.stderr.on('data', (chunk) => (stderr += chunk));
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const found = stdout.match(/open (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))/);
      if (!found || studio.url) return;
      Object.assign(studio, { url: found[1], port: Number(found[2]), token: found[3] });
      resolve(studio);
    });
    exited.then(({ code }) => {
      if (!studio.url) reject(new Error(`the studio ended (${code}) before it served: ${stderr}`));
    });
    const studio = {
      child,
      exited,
      output: () => ({ stdout, stderr }),
      stop: async () => {
        if (child.exitCode === null) child.kill('SIGINT');
        const timer = setTimeout(() => child.exitCode === null && child.kill('SIGINT'), 500);
        const result = await exited;
        clearTimeout(timer);
        return { ...result, stdout, stderr };
      },
    };
  });
}

// One HTTP request with exactly the headers given; resolves { status, body }
// (the body parsed when it is JSON).
export function request(studio, { method = 'GET', path = '/api/state', headers = {}, body = null, host } = {}) {
  return new Promise((resolve, reject) => {
    const all = { Host: host ?? `127.0.0.1:${studio.port}`, ...headers };
    if (body !== null) all['Content-Length'] = Buffer.byteLength(body);
    const req = http.request({ host: '127.0.0.1', port: studio.port, method, path, headers: all, agent: false }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => {
        let parsed = text;
        try {
          parsed = JSON.parse(text);
        } catch {
          // not JSON: the text as it is
        }
        resolve({ status: res.statusCode, body: parsed });
      });
    });
    req.on('error', reject);
    if (body !== null) req.write(body);
    req.end();
  });
}

// The studio's model (/api/model, `since` a version the page holds) as the
// page reads it: { status, bytes, header, part([offset, length]) } where
// part gives a part's bytes; a refusal's body as JSON.
export function modelAnswer(studio, { since, headers = pageHeaders(studio), host } = {}) {
  return new Promise((resolve, reject) => {
    const path = since === undefined ? '/api/model' : `/api/model?since=${since}`;
    const all = { Host: host ?? `127.0.0.1:${studio.port}`, ...headers };
    const req = http.request({ host: '127.0.0.1', port: studio.port, path, headers: all, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const bytes = Buffer.concat(chunks);
        if (res.statusCode !== 200) return resolve({ status: res.statusCode, body: JSON.parse(bytes.toString('utf8')) });
        const length = bytes.readUInt32LE(4);
        const start = Math.ceil((8 + length) / 8) * 8;
        resolve({
          status: res.statusCode,
          type: res.headers['content-type'],
          bytes,
          header: JSON.parse(bytes.subarray(8, 8 + length).toString('utf8')),
          part: ([offset, size]) => bytes.subarray(start + offset, start + offset + size),
        });
      });
    });
    req.on('error', reject);
    req.end();
  });
}

// The headers of the page's own requests.
export function pageHeaders(studio, editor = '') {
  const headers = { 'X-Vestrow-Token': studio.token, 'Content-Type': 'application/json' };
  if (editor) headers['X-Vestrow-Editor'] = editor;
  return headers;
}

// A connection that sends a request's first line, then one header line a
// second, and never finishes; `onClose` is called once the studio drops it.
export function slowConnection(studio, onClose) {
  const socket = net.connect(studio.port, '127.0.0.1');
  let timer = null;
  socket.on('connect', () => {
    socket.write(`GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:${studio.port}\r\n`);
    timer = setInterval(() => socket.write('X-Slow: 1\r\n'), 1000);
  });
  socket.on('error', () => {});
  socket.on('close', () => {
    clearInterval(timer);
    onClose();
  });
  return socket;
}
