"""Writes a lookup file of the plug-in from its UTF-8 source: UTF-16
little-endian without a byte-order mark, every line ended by CR LF."""
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    lines = [line.rstrip("\r\n") for line in f if line.strip()]
for line in lines:
    if len(line) > 253:
        sys.exit(f"{source}: a line is longer than 253 characters")
with open(target, "wb") as f:
    f.write("".join(line + "\r\n" for line in lines).encode("utf-16-le"))
