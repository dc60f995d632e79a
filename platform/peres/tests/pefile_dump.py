#!/usr/bin/env python3
"""pefile_dump.py FILE

What an independent reader (python3-pefile) sees in a PE file: the stored and
the computed checksum, the sections, then every resource leaf as
TYPE<tab>NAME<tab>LANGUAGE<tab>CODEPAGE<tab>DATA (hex), in tree order.
"""
import sys

import pefile


def label(entry):
    return str(entry.name) if entry.name is not None else str(entry.id)


def main():
    pe = pefile.PE(sys.argv[1])
    print("checksum", pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum())
    for section in pe.sections:
        print("section", section.Name.rstrip(b"\0").decode("latin-1"))
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                body = pe.get_data(data.OffsetToData, data.Size) if data.Size else b""
                print("\t".join([label(kind), label(name), str(language.id),
                                 str(data.CodePage), body.hex()]))


if __name__ == "__main__":
    main()
