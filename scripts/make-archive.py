#!/usr/bin/env python3
"""Packs a folder into a .zip or a .tar.gz that depends on nothing but the files' bytes and
names: members in one order (sorted by name), owned by root (0/0), modes 0755 (any execute
bit) or 0644, every date SOURCE_DATE_EPOCH (a file's own date is the moment of its checkout or
build, which git does not keep), no time or name in the gzip header. Only files are listed;
their folders come from their names.

    make-archive.py <out.zip|out.tar.gz> <folder> [<prefix of every member>]
"""
import gzip, io, os, sys, tarfile, time, zipfile

out, folder = sys.argv[1], sys.argv[2]
prefix = sys.argv[3] if len(sys.argv) > 3 else ""
epoch = int(os.environ["SOURCE_DATE_EPOCH"])

files = []
for top, dirs, names in os.walk(folder):
    files += [os.path.relpath(os.path.join(top, name), folder) for name in names]
files.sort()

def stat(path):
    info = os.lstat(os.path.join(folder, path))
    mode = 0o755 if info.st_mode & 0o111 else 0o644
    return mode, epoch

def read(path):
    with open(os.path.join(folder, path), "rb") as f:
        return f.read()

if out.endswith(".zip"):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in files:
            mode, mtime = stat(path)
            # A zip keeps a date without a zone: UTC, whatever TZ says.
            member = zipfile.ZipInfo(prefix + path, date_time=time.gmtime(mtime)[:6])
            member.create_system = 3  # Unix, so that the mode below counts
            member.external_attr = (0o100000 | mode) << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(member, read(path), compresslevel=9)
elif out.endswith(".tar.gz"):
    with open(out, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for path in files:
            mode, mtime = stat(path)
            data = read(path)
            member = tarfile.TarInfo(prefix + path)
            member.size, member.mode, member.mtime = len(data), mode, mtime
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            archive.addfile(member, io.BytesIO(data))
else:
    sys.exit(f"{out}: neither .zip nor .tar.gz")
