"""The camera simulator served in the test process (the camsim_pyshim library of the debug build), with
the request log of each camera and the scene the cameras film."""
import ctypes
import struct
from dataclasses import dataclass

import numpy as np

WRITE_COMMAND = 0x222050  # the driver's control code of a command packet


@dataclass(frozen=True)
class Command:
    """A command packet as the camera received it: its code (byte 1) and its data bytes."""

    code: int
    data: bytes

    def words(self):
        """The big-endian 16-bit words after the code: for a set command, identifier and value."""
        return struct.unpack(f">{(len(self.data) - 2) // 2}H", self.data[2:2 + (len(self.data) - 2) // 2 * 2])


class Simulator:
    def __init__(self, shim_path, device_dir, model_dir):
        self._lib = lib = ctypes.CDLL(shim_path)
        lib.pysim_start.restype = ctypes.c_void_p
        lib.pysim_start.argtypes = [ctypes.c_char_p]
        lib.pysim_stop.argtypes = [ctypes.c_void_p]
        lib.pysim_plug.restype = ctypes.c_void_p
        lib.pysim_plug.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.pysim_unplug.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.pysim_clear_requests.argtypes = [ctypes.c_void_p]
        lib.pysim_transfers_sent.restype = ctypes.c_uint64
        lib.pysim_transfers_sent.argtypes = [ctypes.c_void_p]
        lib.pysim_requests.restype = ctypes.c_size_t
        lib.pysim_requests.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
        lib.pysim_scene.argtypes = [ctypes.c_uint64, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                    ctypes.c_void_p]
        self._model_dir = model_dir
        self._handle = lib.pysim_start(device_dir.encode())
        assert self._handle, f"the simulator cannot serve in {device_dir}"

    def close(self):
        self._lib.pysim_stop(self._handle)

    def plug(self, model, fast=False):
        camera = self._lib.pysim_plug(self._handle, f"{self._model_dir}/{model}".encode(), int(fast))
        assert camera, f"the simulator cannot plug {model}"
        return SimulatedCamera(self, camera)

    def scene(self, picture, width, height, channels):
        """Picture `picture` of the scene, right side up: (height, width, 3) R, G, B or (height, width)."""
        pixels = np.zeros((height, width, channels), dtype=np.uint8)
        self._lib.pysim_scene(picture, width, height, channels, pixels.ctypes.data)
        return pixels if channels == 3 else pixels[:, :, 0]


class SimulatedCamera:
    def __init__(self, simulator, handle):
        self._simulator = simulator
        self._handle = handle
        self.plugged = True

    def unplug(self):
        if self.plugged:
            self.plugged = False
            assert self._simulator._lib.pysim_unplug(self._simulator._handle, self._handle)

    def clear_requests(self):
        self._simulator._lib.pysim_clear_requests(self._handle)

    def transfers_sent(self):
        return self._simulator._lib.pysim_transfers_sent(self._handle)

    def commands(self):
        """The command packets in the request log, in order."""
        lib = self._simulator._lib
        size = lib.pysim_requests(self._handle, None, 0)
        log = ctypes.create_string_buffer(size)
        size = min(size, lib.pysim_requests(self._handle, log, size))
        commands, at = [], 0
        while at < size:
            code, length = struct.unpack_from("<II", log.raw, at)
            packet = log.raw[at + 8:at + 8 + length]
            at += 8 + length
            if code == WRITE_COMMAND and len(packet) >= 10:
                data = packet[8:]  # behind the pipe number and the length word
                commands.append(Command(data[1], data))
        return commands
