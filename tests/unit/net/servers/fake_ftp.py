#!/usr/bin/env python3
"""A small FTP server of bad manners: its passive reply names another host (10.255.0.1),
while it listens for the data connection on 127.0.0.1 only, and its transfer reply
announces the size as "(N bytes)". Serves one session ("PORT <n>" first), in which any
login works and retr answers CONTENT.

Usage: fake_ftp.py CONTENT
"""
import socket
import sys


def main():
    content = sys.argv[1].encode()
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    listener.settimeout(60)
    print('PORT %d' % listener.getsockname()[1], flush=True)
    control, _ = listener.accept()
    control.settimeout(30)
    reader = control.makefile('rb')
    data_listener = socket.socket()
    data_listener.bind(('127.0.0.1', 0))
    data_listener.listen(1)
    data_listener.settimeout(30)
    port = data_listener.getsockname()[1]

    def reply(text):
        control.sendall(text.encode() + b'\r\n')

    reply('220 fake ready')
    while True:
        line = reader.readline().decode().strip()
        if not line:
            return
        verb = line.split(' ')[0].lower()
        if verb == 'user':
            reply('331 password please')
        elif verb == 'pass':
            reply('230 in')
        elif verb == 'pasv':
            reply('227 Entering Passive Mode (10,255,0,1,%d,%d).' % (port // 256, port % 256))
        elif verb == 'type':
            reply('200 type set')
        elif verb == 'retr':
            reply('150 Opening BINARY mode data connection for x (%d bytes).' % len(content))
            data, _ = data_listener.accept()
            data.sendall(content)
            data.close()
            reply('226 done')
        elif verb == 'quit':
            reply('221 bye')
            return
        else:
            reply('502 no')


if __name__ == '__main__':
    main()
