#!/usr/bin/env python3
"""A real FTP server (pyftpdlib) on 127.0.0.1: "PORT <n>", then serves ROOT until killed.

Usage: ftp_server.py ROOT   -- user "user" with password "secret" may read and write ROOT;
anonymous users may read it.
"""
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    authorizer = DummyAuthorizer()
    authorizer.add_user('user', 'secret', sys.argv[1], perm='elradfmw')
    authorizer.add_anonymous(sys.argv[1])
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = None
    server = FTPServer(('127.0.0.1', 0), handler)
    print('PORT %d' % server.address[1], flush=True)
    threading.Timer(600, server.close_all).start()
    server.serve_forever(timeout=0.5)


if __name__ == '__main__':
    main()
