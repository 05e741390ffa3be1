#!/usr/bin/env python3
"""Reads the hardening of Windows programs from their PE headers, one line per program and
property, and exits 1 when any is missing:
  64-bit ASLR with high entropy (DYNAMIC_BASE, HIGH_ENTROPY_VA, and the relocations it needs),
  DEP (NX_COMPAT), a program's application manifest (a resource of type 24; a library has
  none of its own), the stack protector (its failure handler, which only instrumented code
  links in), and the link time stamp: the one given (SOURCE_DATE_EPOCH's), never the moment
  of the build.

    pe_hardening.py [--time-stamp <seconds>] <program.exe or library.dll>...
"""
import struct
import sys

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x40, 0x20, 0x100
RT_MANIFEST = 24


def read(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    time_stamp = struct.unpack_from("<I", data, pe + 8)[0]
    optional = pe + 24
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError("not a 64-bit (PE32+) program")
    characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    directories = optional + 112  # PE32+: 16 entries of (address, size)
    directory = lambda i: struct.unpack_from("<II", data, directories + 8 * i)
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        sections.append((address, max(size, raw_size), raw))

    def offset(rva):
        for address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError("address outside every section")

    resource_types = set()
    address, size = directory(2)
    if size:
        root = offset(address)
        named, ids = struct.unpack_from("<HH", data, root + 12)
        for i in range(named + ids):
            resource_types.add(struct.unpack_from("<I", data, root + 16 + 8 * i)[0])
    return {
        "time_stamp": time_stamp,
        "characteristics": characteristics,
        "relocations": directory(5)[1] > 0,
        "resource_types": resource_types,
        "stack_protector": b"*** stack smashing detected ***" in data,
    }


def main(arguments):
    time_stamp = None
    if arguments[:1] == ["--time-stamp"]:
        time_stamp, arguments = int(arguments[1]), arguments[2:]
    failed = False
    for path in arguments:
        try:
            pe = read(path)
        except (ValueError, struct.error) as error:
            print(f"{path}: {error}")
            failed = True
            continue
        checks = [
            ("ASLR (dynamic base)", pe["characteristics"] & DYNAMIC_BASE),
            ("ASLR with high entropy", pe["characteristics"] & HIGH_ENTROPY_VA),
            ("relocations for ASLR", pe["relocations"]),
            ("DEP (NX compatible)", pe["characteristics"] & NX_COMPAT),
            ("the stack protector", pe["stack_protector"]),
        ]
        # A program's manifest; a library (the custom action) runs in its host's context.
        if path.lower().endswith(".exe"):
            checks.append(("an application manifest", RT_MANIFEST in pe["resource_types"]))
        if time_stamp is not None:
            checks.append((f"time stamp {time_stamp} (it is {pe['time_stamp']})",
                           pe["time_stamp"] == time_stamp))
        for name, good in checks:
            print(f"{path}: {name}: {'yes' if good else 'NO'}")
            failed |= not good
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
