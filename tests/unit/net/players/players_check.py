#!/usr/bin/env python3
"""Players on the network, headless, on loopback: a server player with a client player, the
same server with Python sockets as the client, a receive whose peer answers after a real
pause (the virtual clock moves on by it), a wait without timeout that a stop request ends,
and an HTTPS download checked against a test CA given in SSL_CERT_FILE.

Usage: players_check.py PLAYER VXASM VXPACK WORKDIR PYTHON OPENSSL
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PATIENCE = 60  # seconds for anything a busy machine may be slow at


def build(vxasm, vxpack, work, name):
    chunk, applet = os.path.join(work, name + '.vxb'), os.path.join(work, name + '.vxa')
    subprocess.run([vxasm, os.path.join(HERE, name + '.vxs'), chunk], check=True)
    subprocess.run([vxpack, '-c', chunk, '-o', applet], check=True)
    return applet


def start(player, applet, folder, env=None):
    # The applet's folder is the script's current directory: each run gets a copy there.
    local = os.path.join(folder, os.path.basename(applet))
    shutil.copy(applet, local)
    env = dict(os.environ if env is None else env, TEMBROVIA_HEADLESS='1')
    return subprocess.Popen([player, '-QUIET', local], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def wait_for_file(path, process):
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return open(path).read()
        if process.poll() is not None:
            break
        time.sleep(0.01)
    raise RuntimeError('%s never appeared' % path)


def finish(process):
    try:
        out, err = process.communicate(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        return out + '[killed: did not end]\n', err
    return out, err


class Checks:
    def __init__(self):
        self.failed = False

    def equal(self, what, got, expected):
        if got != expected:
            print('%s: got %r, expected %r' % (what, got, expected), file=sys.stderr)
            self.failed = True


SERVER_LINES = ('server: a client connected to server 1\nserver: got hello\nserver: datagram ping\n'
                'server: the client went\n')


def two_players(player, applets, work, checks):
    folder = os.path.join(work, 'two')
    os.makedirs(folder)
    server = start(player, applets['server'], folder)
    wait_for_file(os.path.join(folder, 'udp.txt'), server)
    client = start(player, applets['client'], folder)
    client_out, client_err = finish(client)
    server_out, server_err = finish(server)
    checks.equal('client player', client_out, 'client: got echo hello\nclient: datagram pong\n')
    checks.equal('server player', server_out, SERVER_LINES)
    checks.equal('players\' errors', client_err + server_err, '')


def python_client(player, applets, work, checks):
    folder = os.path.join(work, 'python')
    os.makedirs(folder)
    server = start(player, applets['server'], folder)
    udp_port = int(wait_for_file(os.path.join(folder, 'udp.txt'), server))
    tcp_port = int(open(os.path.join(folder, 'tcp.txt')).read())
    with socket.create_connection(('127.0.0.1', tcp_port), timeout=PATIENCE) as tcp:
        tcp.sendall(b'hello\r\n')
        answer = tcp.makefile('rb').readline()
        checks.equal('echo to Python', answer, b'echo hello\n')
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            udp.bind(('127.0.0.1', 0))
            udp.settimeout(PATIENCE)
            udp.sendto(b'ping', ('127.0.0.1', udp_port))
            checks.equal('pong to Python', udp.recvfrom(100)[0], b'pong')
    out, err = finish(server)
    checks.equal('server player with Python', out, SERVER_LINES)


def with_peer(player, applets, work, name, act):
    """Runs applet `name` against a Python peer that listens on the port in tcp.txt;
    act(process, peer, folder) does the peer's part. The player's output."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    with socket.socket() as sock:
        sock.bind(('127.0.0.1', 0))
        sock.listen(1)
        sock.settimeout(PATIENCE)
        with open(os.path.join(folder, 'tcp.txt'), 'w') as f:
            f.write(str(sock.getsockname()[1]))
        process = start(player, applets[name], folder)
        peer, _ = sock.accept()
        act(process, peer, folder)
        out, err = finish(process)
        peer.close()
    return out


def delayed_answer(player, applets, work, checks):
    def answer_late(process, peer, folder):
        time.sleep(0.5)  # the pause the player must wait for in real time
        peer.sendall(b'late line\n')

    out = with_peer(player, applets, work, 'delayed', answer_late)
    checks.equal('delayed answer', out, 'got late line\nthe clock moved on\n')


def stop_request(player, applets, work, checks):
    def stop_while_waiting(process, peer, folder):
        wait_for_file(os.path.join(folder, 'waiting.txt'), process)
        process.send_signal(signal.SIGTERM)

    out = with_peer(player, applets, work, 'stuck', stop_while_waiting)
    checks.equal('a stop request ends the wait', ('never printed' in out, '[killed' in out), (False, False))


def https_download(player, applets, work, python, openssl, checks):
    folder = os.path.join(work, 'https')
    os.makedirs(folder)

    def run(*args):
        subprocess.run([openssl] + list(args), cwd=folder, check=True, capture_output=True)

    run('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Player CA', '-keyout',
        'ca.key', '-out', 'ca.pem', '-addext', 'basicConstraints=critical,CA:TRUE')
    run('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=localhost', '-keyout', 'server.key', '-out',
        'server.csr')
    with open(os.path.join(folder, 'server.ext'), 'w') as f:
        f.write('subjectAltName=DNS:localhost,IP:127.0.0.1\n')
    run('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
        '-out', 'server.pem', '-extfile', 'server.ext')
    server = subprocess.Popen([python, os.path.join(HERE, '..', 'servers', 'tls_server.py'), 'server.pem',
                               'server.key'], cwd=folder, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        with open(os.path.join(folder, 'url.txt'), 'w') as f:
            f.write('https://localhost:%d/' % port)
        trusted = dict(os.environ, SSL_CERT_FILE=os.path.join(folder, 'ca.pem'))
        out, err = finish(start(player, applets['https'], folder, trusted))
        checks.equal('https with the test CA', out, 'secure hello\n')
        # Without it the system's store does not know the test CA.
        untrusted = dict(os.environ, SSL_CERT_FILE=os.path.join(folder, 'server.key'))
        out, err = finish(start(player, applets['https'], folder, untrusted))
        checks.equal('https without the test CA', out.startswith(
            'The following network error occurred:\ncertificate verify failed: '), True)
    finally:
        server.kill()
        server.wait()


def main():
    player, vxasm, vxpack, work, python, openssl = sys.argv[1:7]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    applets = {name: build(vxasm, vxpack, work, name)
               for name in ('server', 'client', 'delayed', 'stuck', 'https')}
    checks = Checks()
    two_players(player, applets, work, checks)
    python_client(player, applets, work, checks)
    delayed_answer(player, applets, work, checks)
    stop_request(player, applets, work, checks)
    https_download(player, applets, work, python, openssl, checks)
    return 1 if checks.failed else 0


if __name__ == '__main__':
    sys.exit(main())
