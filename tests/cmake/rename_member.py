# rename_member.py IN OUT OLD NEW: OUT is IN with the member name OLD of a
# plain directory written over by NEW (of the same length).
import sys

data = open(sys.argv[1], "rb").read()
old, new = sys.argv[3].encode() + b"\0", sys.argv[4].encode() + b"\0"
assert len(old) == len(new) and data.count(old) == 1
open(sys.argv[2], "wb").write(data.replace(old, new))
