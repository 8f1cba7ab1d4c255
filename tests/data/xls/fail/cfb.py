"""Writes OLE2 compound files byte by byte, for containers that no writer makes. Used by the
make.py scripts of the cases beside it."""
import struct

SECTOR = 512
FREE, END, FAT_SECTOR, LIST_SECTOR, NONE = (0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC,
                                            0xFFFFFFFF)
STORAGE, STREAM, ROOT = 1, 2, 5


def entry(name, kind, left=NONE, right=NONE, child=NONE, start=END, size=0):
    """One 128-byte directory entry."""
    encoded = (name + "\0").encode("utf-16-le")
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
            + struct.pack("<III", left, right, child) + b"\0" * 36
            + struct.pack("<IQ", start, size))


def sectors(data):
    return (len(data) + SECTOR - 1) // SECTOR


def container(streams, make_directory):
    """The file's bytes. streams are stored in this order from sector 0 on, each in whole sectors
    (at least 4096 bytes each, so that none belongs in the mini stream); make_directory gets their
    first sectors and returns the directory entries, the root entry first."""
    starts, at = [], 0
    for data in streams:
        starts.append(at)
        at += sectors(data)
    directory = b"".join(make_directory(starts))
    dir_start, dir_count = at, sectors(directory)
    used = dir_start + dir_count
    per_fat = SECTOR // 4
    # The header lists the first 109 allocation table sectors; a longer table lists the rest in a
    # chain of further list sectors after it, 127 to a sector and the next one's number last.
    fat_count, list_count = 1, 0
    while fat_count * per_fat < used + fat_count + list_count:
        fat_count += 1
        list_count = (max(0, fat_count - 109) + per_fat - 2) // (per_fat - 1)
    fat = []
    for start, data in zip(starts, streams):
        fat += [start + i + 1 for i in range(sectors(data) - 1)] + [END]
    fat += [dir_start + i + 1 for i in range(dir_count - 1)] + [END]
    fat += [FAT_SECTOR] * fat_count + [LIST_SECTOR] * list_count
    fat += [FREE] * (fat_count * per_fat - len(fat))
    fat_sectors = [used + i for i in range(fat_count)]
    list_start = used + fat_count
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, fat_count, dir_start, 0, 4096, END, 0,
                            list_start if list_count else END, list_count))
    header += b"".join(struct.pack("<I", sector) for sector in fat_sectors[:109])
    header += struct.pack("<I", FREE) * (109 - len(fat_sectors[:109]))
    lists = b""
    for i in range(list_count):
        listed = fat_sectors[109 + i * (per_fat - 1):109 + (i + 1) * (per_fat - 1)]
        listed += [FREE] * (per_fat - 1 - len(listed))
        lists += b"".join(struct.pack("<I", sector) for sector in listed)
        lists += struct.pack("<I", list_start + i + 1 if i + 1 < list_count else END)
    body = b"".join(data.ljust(sectors(data) * SECTOR, b"\0") for data in streams)
    body += directory.ljust(dir_count * SECTOR, b"\0")
    return header + body + b"".join(struct.pack("<I", value) for value in fat) + lists


def streams_file(named_streams):
    """A container holding the (name, data) streams in the root folder, each the right sibling of
    the one before."""
    count = len(named_streams)

    def directory(starts):
        entries = [entry("Root Entry", ROOT, child=1)]
        for i, ((name, data), start) in enumerate(zip(named_streams, starts), start=1):
            entries.append(entry(name, STREAM, right=i + 1 if i < count else NONE, start=start,
                                 size=len(data)))
        return entries

    return container([data for _, data in named_streams], directory)
