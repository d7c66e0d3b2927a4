#!/usr/bin/env python3
"""Tests of the resource compiler: what it writes and what it refuses."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
JRC = os.path.join(HERE, '..', 'jrc.py')
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(HERE, '..'))
import jrc  # noqa: E402


def compile_text(text, files=None):
    with tempfile.TemporaryDirectory() as d:
        for name, data in (files or {}).items():
            with open(os.path.join(d, name), 'wb') as f:
                f.write(data)
        src = os.path.join(d, 'm.jrc')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(text)
        defines = jrc.Defines()
        defines.raw.update({'WS_CHILD': '0x40000000L', 'WS_VISIBLE': '0x10000000L', 'WS_TABSTOP': '0x00010000L',
                            'IDOK': '1', 'WS_POPUP': '0x80000000L', 'BOTH': '(WS_CHILD | WS_TABSTOP)'})
        return jrc.Parser(src, defines, []).parse()


def run_cli(text):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'm.jrc')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(text)
        out = os.path.join(d, 'm.cpp')
        r = subprocess.run([sys.executable, JRC, src, out], capture_output=True, text=True)
        return r.returncode, r.stderr, os.path.exists(out)


class JrcTest(unittest.TestCase):
    def test_strings_are_utf16_without_terminator(self):
        res = compile_text('STRINGTABLE\n  5 "a\\u00e9\\"b"\nEND\n')
        self.assertEqual(res, [(6, 5, 'aé"b'.encode('utf-16-le'))])

    def test_dialog_layout(self):
        res = compile_text('DIALOG 9 1 2 30 40\n  STYLE WS_POPUP\n  FONT 8 "Tahoma"\n'
                           '  CONTROL "OK" IDOK "BUTTON" WS_TABSTOP | NOT WS_VISIBLE 3 4 5 6\nEND\n')
        (rtype, rid, data), = res
        self.assertEqual((rtype, rid), (5, 9))
        style, ex, count, x, y, cx, cy = struct.unpack_from('<IIHhhhh', data)
        self.assertEqual((style, count, x, y, cx, cy), (0x80000040, 1, 1, 2, 30, 40))
        item = data.index(b'B\0U\0T\0T\0O\0N\0') - 18
        self.assertEqual(item % 4, 0)
        istyle, _, ix, iy, icx, icy, iid = struct.unpack_from('<IIhhhhH', data, item)
        self.assertEqual(istyle, 0x40000000 | 0x00010000)  # child, tab stop, not visible
        self.assertEqual((ix, iy, icx, icy, iid), (3, 4, 5, 6, 1))

    def test_menu_marks_the_end_of_each_level(self):
        res = compile_text('MENU 3\n  POPUP "F"\n    MENUITEM "A" 10 GRAYED\n    MENUITEM SEPARATOR\n  END\n'
                           '  MENUITEM "B" 11\nEND\n')
        data = res[0][2]
        self.assertEqual(struct.unpack_from('<HH', data, 0), (0, 0))
        self.assertEqual(struct.unpack_from('<H', data, 4)[0], 0x10)  # popup, not last
        words = struct.unpack('<%dH' % (len(data) // 2), data)
        self.assertIn(0x80 | 0x800, words)  # the separator ends the popup
        self.assertEqual(words[-4:], (0x80, 11, ord('B'), 0))  # the last item ends the menu

    def test_accelerators_and_raw_data(self):
        res = compile_text('ACCELERATORS 4\n  "a" 100 VIRTKEY CONTROL\n  112 101\nEND\n'
                           'RCDATA 7 { 1, "hi", BOTH }\n')
        self.assertEqual(res[0][2], struct.pack('<HHHHHHHH', 0x09, ord('A'), 100, 0, 0x80, 112, 101, 0))
        self.assertEqual(res[1][2], struct.pack('<H', 1) + 'hi'.encode('utf-16-le') + b'\0\0' +
                         struct.pack('<H', 0x40010000 & 0xFFFF))

    def test_files_are_embedded(self):
        res = compile_text('ICON 2 "i.png"\n', {'i.png': b'\x89PNGdata'})
        self.assertEqual(res, [(14, 2, b'\x89PNGdata')])

    def test_errors_name_the_line_and_write_nothing(self):
        cases = [
            ('STRINGTABLE\n  1 "x"\n', 'END is missing'),
            ('DIALOG 1 0 0 10\nEND\n', 'DIALOG <id>'),
            ('MENU 1\n  MENUITEM "a" UNKNOWN_ID\nEND\n', 'unknown name UNKNOWN_ID'),
            ('STRINGTABLE\n  1 "a"\n  1 "b"\nEND\n', 'given twice'),
            ('ICON 1 "missing.png"\n', 'cannot read missing.png'),
            ('BOGUS 1\n', 'unknown statement'),
            ('STRINGTABLE\n  1 "bad \\q"\nEND\n', 'unknown escape'),
        ]
        for text, message in cases:
            code, err, written = run_cli(text)
            self.assertEqual(code, 1, text)
            self.assertIn(message, err, text)
            self.assertFalse(written, text)


if __name__ == '__main__':
    unittest.main()
