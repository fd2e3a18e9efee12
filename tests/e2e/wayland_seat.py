#!/usr/bin/env python3
"""A small Wayland client for wlroots compositors (sway) that acts as the user's mouse and
takes screenshots, where no input device and no screenshot tool are at hand.

    wayland_seat.py SOCKET

reads commands from standard input, one a line, and answers each with "ok":

    move X Y        moves its pointer to X, Y of the output layout
    click X Y       moves there and clicks the left button
    shot FILE.png   saves the first output as a PNG picture

It speaks the wire protocol itself: a virtual pointer (zwlr_virtual_pointer_v1), which
stays for as long as the client runs, and a screen copy (zwlr_screencopy_v1) into shared
memory. LAYOUT_W and LAYOUT_H give the size of the output layout."""
import mmap
import os
import socket
import struct
import sys
import time
import zlib

BTN_LEFT = 0x110


class Client:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""
        self.handlers = {}  # object id -> function(opcode, payload)
        self.globals = {}  # interface -> (name, version)
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.handlers[registry] = self.on_global
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b"", fds=()):
        message = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fds:
            socket.send_fds(self.sock, [message], list(fds))
        else:
            self.sock.sendall(message)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def on_global(self, opcode, payload):
        if opcode != 0:
            return
        name, length = struct.unpack_from("<II", payload)
        interface = payload[8:8 + length - 1].decode()
        version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
        self.globals.setdefault(interface, (name, version))

    def bind(self, interface, version):
        if interface not in self.globals:
            sys.exit(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        obj = self.new_id()
        self.send(2, 0, struct.pack("<I", name) + self.string(interface) +
                  struct.pack("<II", min(version, offered), obj))
        return obj

    def dispatch(self, timeout=None):
        self.sock.settimeout(timeout)
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return
        if not data:
            sys.exit("the compositor hung up")
        self.buffer += data
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and (word & 0xFFFF) == 0:
                sys.exit(f"protocol error: {payload!r}")
            if obj in self.handlers:
                self.handlers[obj](word & 0xFFFF, payload)

    def roundtrip(self):
        done = []
        callback = self.new_id()
        self.handlers[callback] = lambda opcode, payload: done.append(True)
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            self.dispatch()


def now_ms():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


class Pointer:
    def __init__(self, client):
        self.client = client
        seat = client.bind("wl_seat", 1)
        manager = client.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.device = client.new_id()
        client.send(manager, 0, struct.pack("<II", seat, self.device))  # create_virtual_pointer
        self.width, self.height = int(os.environ["LAYOUT_W"]), int(os.environ["LAYOUT_H"])

    def move(self, x, y):
        extent = (1 << 16) - 1
        for step in (-2, -1, 0):  # a short way there: the client sees the pointer move
            ax = round((x + step) * extent / self.width)
            ay = round((y + step) * extent / self.height)
            self.client.send(self.device, 1, struct.pack("<IIIII", now_ms(), ax, ay, extent, extent))
            self.client.send(self.device, 4)  # frame
            self.client.roundtrip()
            time.sleep(0.1)

    def click(self, x, y):
        self.move(x, y)
        for state in (1, 0):
            self.client.send(self.device, 2, struct.pack("<III", now_ms(), BTN_LEFT, state))
            self.client.send(self.device, 4)
            self.client.roundtrip()
            time.sleep(0.05)


def shot(client, path):
    shm = client.bind("wl_shm", 1)
    output = client.bind("wl_output", 1)
    manager = client.bind("zwlr_screencopy_manager_v1", 1)
    frame = client.new_id()
    state = {}

    def on_frame(opcode, payload):
        if opcode == 0:  # buffer: format, width, height, stride
            state["buffer"] = struct.unpack("<IIII", payload)
        elif opcode == 1:
            state["flags"] = struct.unpack("<I", payload)[0]
        elif opcode == 2:
            state["ready"] = True
        elif opcode == 3:
            sys.exit("the screen copy failed")

    client.handlers[frame] = on_frame
    client.send(manager, 0, struct.pack("<IiI", frame, 0, output))  # capture_output
    while "buffer" not in state:
        client.dispatch()
    fmt, width, height, stride = state["buffer"]
    size = stride * height
    fd = os.memfd_create("shot")
    os.ftruncate(fd, size)
    pool, buffer = client.new_id(), client.new_id()
    client.send(shm, 0, struct.pack("<Ii", pool, size), fds=[fd])  # create_pool
    client.send(pool, 0, struct.pack("<IiiiiI", buffer, 0, width, height, stride, fmt))
    client.send(frame, 0, struct.pack("<I", buffer))  # copy
    while "ready" not in state:
        client.dispatch()
    pixels = mmap.mmap(fd, size)
    rows = []
    for row in range(height):
        source = height - 1 - row if state.get("flags", 0) & 1 else row
        line = pixels[source * stride:source * stride + width * 4]
        # ARGB8888 and XRGB8888 lie in memory as blue, green, red, alpha.
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(b"\0" + bytes(rgb))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def main():
    client = Client(sys.argv[1])
    mouse = Pointer(client)
    for line in sys.stdin:
        words = line.split()
        if words[:1] == ["move"]:
            mouse.move(int(words[1]), int(words[2]))
        elif words[:1] == ["click"]:
            mouse.click(int(words[1]), int(words[2]))
        elif words[:1] == ["shot"]:
            shot(client, words[1])
        else:
            sys.exit(f"unknown command: {line.strip()}")
        print("ok", flush=True)


if __name__ == "__main__":
    main()
