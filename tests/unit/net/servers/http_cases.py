#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 with the cases the player's client is tested against.

Usage: http_cases.py DIR   -- prints "PORT <n>" once it listens, serves until killed
(or for at most ten minutes). Files of DIR are served under /file/<name>.
"""
import http.server
import os
import socketserver
import sys
import threading
import time

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def body(self, status, data, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(data)

    def raw(self, data):
        self.close_connection = True
        self.wfile.write(data)
        self.wfile.flush()

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        data = self.rfile.read(length)
        text = 'POST %s %s %s' % (self.path, self.headers.get('Content-Type'), data.decode('latin-1'))
        self.body(200, text.encode('latin-1'))

    def do_GET(self):
        path = self.path
        parts = path.strip('/').split('/')
        if parts[0] == 'file':
            with open(os.path.join(ROOT, parts[1]), 'rb') as f:
                self.body(200, f.read())
        elif path == '/chunked':
            self.raw(b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n'
                     b'3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n')
        elif parts[0] == 'redirect':
            n = int(parts[1])
            if n > 0:
                self.body(302, b'hop %d' % n, [('Location', '/redirect/%d' % (n - 1))])
            else:
                self.body(200, b'arrived')
        elif path == '/relative/a/b':
            self.body(302, b'', [('Location', 'c')])
        elif path == '/relative/a/c':
            self.body(200, b'relative ok')
        elif path == '/loop':
            self.body(302, b'loop', [('Location', '/loop')])
        elif parts[0] == 'status':
            code = int(parts[1])
            if code in (204, 304):
                self.send_response(code)
                self.send_header('Connection', 'close')
                self.end_headers()
            else:
                self.body(code, b'status %d' % code)
        elif path == '/host':
            self.body(200, self.headers.get('Host', '').encode('latin-1'))
        elif path == '/agent':
            self.body(200, self.headers.get('User-Agent', '').encode('latin-1'))
        elif path == '/te-gzip':
            self.raw(b'HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nConnection: close\r\n\r\nxx')
        elif path == '/closes-mid-body':
            self.raw(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n' + b'x' * 100)
        elif path == '/huge-length':
            # A length no medium holds: refused before anything is kept.
            self.raw(b'HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nxx')
        elif path == '/large-length':
            # A length that is possible but far beyond what comes: memory grows with the bytes.
            self.raw(b'HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n' + b'y' * 5000)
        elif path == '/chunk-2-64':
            self.raw(b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\nxyz')
        elif path == '/endless-headers':
            self.raw(b'HTTP/1.1 200 OK\r\n')
            try:
                for i in range(200000):
                    self.raw(b'X-Filler-%d: some value\r\n' % i)
            except OSError:
                pass
        elif path == '/drip':
            # A byte every 0.2 s: never idle for long, never finished.
            try:
                for c in b'HTTP/1.1 200 OK\r\nX-Slow: ' + b'z' * 300:
                    self.raw(bytes([c]))
                    time.sleep(0.2)
            except OSError:
                pass
        else:
            self.body(404, b'not here')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(('127.0.0.1', 0), Handler)
    print('PORT %d' % server.server_address[1], flush=True)
    threading.Timer(600, server.shutdown).start()
    server.serve_forever()


if __name__ == '__main__':
    main()
