#!/usr/bin/env python3
"""A Wayland pass-through for one client that can close the client's window, as a user's
close button would: it sends the client the compositor's xdg_toplevel.close event.

    wayland_close.py LISTEN_SOCKET COMPOSITOR_SOCKET TRIGGER_FILE

Listens on LISTEN_SOCKET (the client's WAYLAND_DISPLAY) and passes everything, file
descriptors included, between each client and a connection of its own to the compositor.
Once TRIGGER_FILE holds an xdg_toplevel object id, it sends that object's close event to
the clients that are connected, between two of the compositor's messages. Runs until it is
ended."""
import os
import select
import socket
import struct
import sys

XDG_TOPLEVEL_CLOSE = 1  # xdg_toplevel events: configure (0), close (1)
MAX_FDS = 28


class Pair:
    """One client and its own connection to the compositor."""

    def __init__(self, client, compositor_path):
        self.client = client
        self.compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.compositor.connect(compositor_path)
        # Bytes of the compositor's current message still to come: the close is sent
        # only between two messages.
        self.pending = 0
        self.header = b""
        self.sent = False

    def follow(self, data):
        """Follows the compositor's message boundaries: an 8-byte header with the size in
        the upper half of its second word."""
        while data:
            if self.pending:
                step = min(self.pending, len(data))
                self.pending -= step
                data = data[step:]
                continue
            need = 8 - len(self.header)
            self.header += data[:need]
            data = data[need:]
            if len(self.header) == 8:
                self.pending = (struct.unpack("<II", self.header)[1] >> 16) - 8
                self.header = b""


def main():
    listen_path, compositor_path, trigger = sys.argv[1:4]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(listen_path)
    server.listen(4)
    pairs = []
    while True:
        sockets = [server] + [s for p in pairs for s in (p.client, p.compositor)]
        ready, _, _ = select.select(sockets, [], [], 0.1)
        for side in ready:
            if side is server:
                client, _ = server.accept()
                pairs.append(Pair(client, compositor_path))
                continue
            pair = next(p for p in pairs if side in (p.client, p.compositor))
            data, fds, _, _ = socket.recv_fds(side, 65536, MAX_FDS)
            if not data:
                # A hang-up on either side ends the pair (a client that only looked).
                pair.client.close()
                pair.compositor.close()
                pairs.remove(pair)
                continue
            other = pair.compositor if side is pair.client else pair.client
            if fds:
                socket.send_fds(other, [data], fds)
            else:
                other.sendall(data)
            for fd in fds:
                os.close(fd)
            if side is pair.compositor:
                pair.follow(data)
        if os.path.exists(trigger):
            with open(trigger) as f:
                text = f.read().strip()
            for pair in pairs:
                if text.isdigit() and not pair.sent and pair.pending == 0 and not pair.header:
                    pair.client.sendall(
                        struct.pack("<II", int(text), (8 << 16) | XDG_TOPLEVEL_CLOSE))
                    pair.sent = True


if __name__ == "__main__":
    main()
