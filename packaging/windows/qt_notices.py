#!/usr/bin/env python3
"""Takes the licence texts that the Windows package must carry for Qt from the Qt source that its
Qt for Windows was built from (Debian's qt6-base_6.4.2+dfsg.orig.tar.xz, see scripts/
build-qt-windows.sh) into packaging/windows/licences/:

  Qt-LGPL-3.0.txt             the licence under which Kestrova uses Qt
  GPL-3.0.txt                 the GPL that the LGPL builds on (and the compiler runtime's licence)
  Qt-third-party-notices.txt  the notices of the third-party code built into the DLLs shipped

    packaging/windows/qt_notices.py TARBALL

The third-party code is that of Qt's qt_attribution.json files that Qt Core and Qt GUI, as
configured by the recipe, compile in; Qt Widgets and the plugins shipped add none."""

import json
import os
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The attributions of the code inside the DLLs shipped, by their Id, with the DLL.
SHIPPED = {
    "Qt6Core.dll": ["blake2", "doubleconversion", "easing", "md4", "md5", "pcre2", "pcre2-sljit", "rfc6234", "sha1",
                    "sha3_endian", "sha3_keccak", "siphash", "tinycbor", "unicode-character-database",
                    "unicode-cldr", "zlib"],
    "Qt6Gui.dll": ["aglfn", "freetype", "freetype-bdf", "freetype-pcf", "freetype-zlib", "grayraster", "harfbuzz-ng",
                   "icc-sRGB-color-profile", "libpng", "md4c", "smooth-scaling-algorithm", "webgradients",
                   "xserverhelper"],
}


def main(tarball):
    with tarfile.open(tarball) as source:
        files = {member.name.split("/", 1)[1]: member for member in source.getmembers() if "/" in member.name}

        def read(path):
            return source.extractfile(files[os.path.normpath(path)]).read().decode("utf-8")

        attributions = {}
        for path in files:
            if path.endswith("qt_attribution.json"):
                entries = json.loads(read(path), strict=False)
                for entry in entries if isinstance(entries, list) else [entries]:
                    attributions[entry["Id"]] = (os.path.dirname(path), entry)

        out = os.path.join(HERE, "licences")
        for name, text in (("Qt-LGPL-3.0.txt", "LICENSES/LGPL-3.0-only.txt"), ("GPL-3.0.txt", "LICENSES/GPL-3.0-only.txt")):
            with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                f.write(read(text))
        parts = ["Third-party code inside Qt's DLLs in this package, with its notices, as Qt's source\n"
                 "(qtbase 6.4.2, Debian's qt6-base_6.4.2+dfsg.orig.tar.xz) lists it in its qt_attribution.json\n"
                 "files.\n"]
        for dll, ids in SHIPPED.items():
            for identifier in ids:
                folder, entry = attributions[identifier]
                parts.append("\n" + "=" * 78 + "\n")
                parts.append(f"{entry['Name']} (in {dll})\n")
                for key in ("QtUsage", "Version", "License", "Copyright"):
                    if entry.get(key):
                        value = "\n    ".join(str(entry[key]).strip().splitlines())
                        parts.append(f"{key}: {value}\n")
                licence_files = entry.get("LicenseFile") or []
                for licence in licence_files if isinstance(licence_files, list) else [licence_files]:
                    parts.append("\n" + read(os.path.join(folder, licence)).strip() + "\n")
        with open(os.path.join(out, "Qt-third-party-notices.txt"), "w", encoding="utf-8") as f:
            f.write("".join(parts))


if __name__ == "__main__":
    main(sys.argv[1])
