#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows program as a Windows user gets it: the version information and
manifest in its resources, the stack protector linked in, no DLLs beyond the
system's, and a usage text in Windows terms (run under Wine).

usage: program_win32_test.py VERSION OBJDUMP WINE PROGRAM.exe [unittest options]
"""

import re
import struct
import subprocess
import sys
import unittest

VERSION = None
OBJDUMP = None
WINE = None
PROGRAM = None
TIMEOUT_SECONDS = 120

RT_VERSION = 16
RT_MANIFEST = 24
# DLLs that every Windows has; a compiler's runtime DLL is none of them.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "advapi32.dll", "user32.dll"}


def resources(image):
    """{(type, name): bytes} of a PE image's resources, first language each."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, address, raw_size, raw = struct.unpack_from("<8sIIII", image, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        return {}
    base = raw

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", image, base + offset)
        for j in range(named + numbered):
            yield struct.unpack_from("<II", image, base + offset + 16 + 8 * j)

    found = {}
    for kind, kind_offset in entries(0):
        for name, name_offset in entries(kind_offset & 0x7FFFFFFF):
            _, data_offset = next(entries(name_offset & 0x7FFFFFFF))
            data_address, size = struct.unpack_from("<II", image, base + data_offset)
            start = data_address - address + raw
            found[(kind, name)] = image[start:start + size]
    return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO resource."""
    strings = {}

    def walk(offset, end):
        while offset < end:
            length, value_length, text = struct.unpack_from("<HHH", block, offset)
            key_end = block.index(b"\0\0", offset + 6)
            key_end += (key_end - offset) % 2  # the key's characters are two bytes each
            key = block[offset + 6:key_end].decode("utf-16-le")
            value = (key_end + 2 + 3) & ~3
            if text == 1 and value_length and key not in ("StringFileInfo", "VarFileInfo"):
                strings[key] = block[value:value + 2 * value_length].decode(
                    "utf-16-le").rstrip("\0")
            children = value + (2 * value_length if text == 1 else value_length)
            if key in ("VS_VERSION_INFO", "StringFileInfo") or len(key) == 8 and key.isalnum():
                walk((children + 3) & ~3, offset + length)
            offset = (offset + length + 3) & ~3

    walk(0, len(block))
    return strings


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PROGRAM, "rb") as f:
            cls.resources = resources(f.read())

    def test_version_information(self):
        strings = version_strings(self.resources[(RT_VERSION, 1)])
        self.assertEqual(strings["CompanyName"], "The Velmora developers")
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertTrue(strings["FileDescription"].startswith("Velmora"), strings)
        self.assertEqual(strings["OriginalFilename"], "velmora.exe")

    def test_manifest_runs_as_the_user(self):
        manifest = self.resources[(RT_MANIFEST, 1)].decode()
        self.assertIn('<requestedExecutionLevel level="asInvoker" uiAccess="false"/>', manifest)


class Linking(unittest.TestCase):
    def objdump(self, *options):
        return subprocess.run([OBJDUMP, *options, PROGRAM], capture_output=True, text=True,
                              check=True).stdout

    def test_only_system_dlls(self):
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in self.objdump("-p").splitlines() if "DLL Name:" in line}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def symbol_offsets(self):
        """{name: offset in its section} of the image's symbols."""
        offsets = {}
        for line in self.objdump("-t").splitlines():
            match = re.search(r"\(sec +1\).* 0x([0-9a-f]+) (\S+)$", line)
            if match:
                offsets[match.group(2)] = int(match.group(1), 16)
        return offsets

    def test_stack_protector_linked_in(self):
        symbols = self.objdump("-t")
        self.assertIn("___stack_chk_guard", symbols)
        self.assertIn("___stack_chk_fail", symbols)
        # The protected functions' checks call the failure.
        self.assertRegex(self.objdump("-d"), r"call +[0-9a-f]+ <___stack_chk_fail>")

    def test_stack_guard_seeded_at_start_without_the_cryptographic_provider(self):
        imports = self.objdump("-p")
        for name in ("Crypt", "SystemFunction036", "ADVAPI32", "bcrypt"):
            self.assertNotIn(name.lower(), imports.lower())
        # The seeding is one of the constructors that the runtime calls before
        # main: its address is in the constructor list, which sits in .text
        # and runs from a -1 to a 0.
        text = re.search(r"\.text +[0-9a-f]+ +([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+)",
                         self.objdump("-h"))
        address, file_offset = int(text.group(1), 16), int(text.group(2), 16)
        offsets = self.symbol_offsets()
        seed = next(offset for name, offset in offsets.items() if "seedStackGuard" in name)
        with open(PROGRAM, "rb") as f:
            image = f.read()
        at = file_offset + offsets["___CTOR_LIST__"]
        self.assertEqual(struct.unpack_from("<I", image, at)[0], 0xFFFFFFFF)
        constructors = []
        while struct.unpack_from("<I", image, at + 4 * (len(constructors) + 1))[0] != 0:
            constructors.append(struct.unpack_from("<I", image, at + 4 * (len(constructors) + 1))[0])
        self.assertIn(address + seed, constructors)


class Help(unittest.TestCase):
    def test_help_in_windows_terms(self):
        result = subprocess.run([WINE, PROGRAM, "--help"], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TIMEOUT_SECONDS)
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode().replace("\r\n", "\n")
        self.assertTrue(text.startswith("Usage: velmora\n"), text)
        self.assertIn("Ctrl+Z then Enter at the console", text)
        self.assertTrue(text.endswith("\nFull manual: README.txt, in the folder of velmora.exe\n"),
                        text)
        self.assertNotIn("Ctrl+D", text)
        self.assertNotIn("man velmora", text)
        for line in text.splitlines():
            self.assertLessEqual(len(line), 79, line)


if __name__ == "__main__":
    VERSION, OBJDUMP, WINE, PROGRAM = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
