#!/usr/bin/env python3
"""A raw TCP peer that keeps the bytes of one HTTP request exactly as they came.

Usage: capture_peer.py OUTFILE  -- prints "PORT <n>", takes one connection, reads the
request head, the body its Content-Length names and whatever follows within a moment,
writes all of it to OUTFILE, answers "ok" and ends (after at most a minute).
"""
import socket
import sys


def main():
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    listener.settimeout(60)
    print('PORT %d' % listener.getsockname()[1], flush=True)
    peer, _ = listener.accept()
    peer.settimeout(10)
    data = b''
    while b'\r\n\r\n' not in data:
        piece = peer.recv(65536)
        if not piece:
            break
        data += piece
    head, _, rest = data.partition(b'\r\n\r\n')
    length = 0
    for line in head.split(b'\r\n')[1:]:
        name, _, value = line.partition(b':')
        if name.strip().lower() == b'content-length':
            length = int(value)
    peer.settimeout(0.5)
    try:
        # The body, and what a client sends after it.
        while True:
            piece = peer.recv(65536)
            if not piece:
                break
            rest += piece
            if len(rest) >= length + 2:
                break
    except socket.timeout:
        pass
    with open(sys.argv[1], 'wb') as f:
        f.write(head + b'\r\n\r\n' + rest)
    peer.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok')
    peer.close()


if __name__ == '__main__':
    main()
