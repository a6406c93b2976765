#!/usr/bin/env python3
"""Writes Brotli's static dictionary, as Debian's libbrotlicommon holds it, to dictionary.bin.

The library exports BrotliGetDictionary(), which returns a pointer to this record:
  uint8_t size_bits_by_length[32]; uint32_t offsets_by_length[32]; size_t data_size;
  const uint8_t* data;
"""
import ctypes
import hashlib
import pathlib
import sys


class Dictionary(ctypes.Structure):
    _fields_ = [("size_bits_by_length", ctypes.c_uint8 * 32),
                ("offsets_by_length", ctypes.c_uint32 * 32),
                ("data_size", ctypes.c_size_t),
                ("data", ctypes.POINTER(ctypes.c_uint8))]


def main():
    lib = ctypes.CDLL("libbrotlicommon.so.1")
    lib.BrotliGetDictionary.restype = ctypes.POINTER(Dictionary)
    record = lib.BrotliGetDictionary().contents
    data = ctypes.string_at(record.data, record.data_size)
    if len(data) != 122784:
        sys.exit(f"unexpected dictionary size {len(data)}")
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("dictionary.bin"))
    out.write_bytes(data)
    print(f"{out}: {len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()}")
    print("size bits by length:", list(record.size_bits_by_length)[:25])


if __name__ == "__main__":
    main()
