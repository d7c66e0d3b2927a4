#!/usr/bin/env python3
"""Resource compiler: turns a module's .jrc file into a C++ source that holds
the resources as data and registers them with the platform when the module
loads.

    jrc.py input.jrc output.cpp [--define-file header.h ...] [--dep output.d]

The .jrc format (one statement a line, '#' or '//' starts a comment):

    INCLUDE "ids.h"                     #define lines of a header give names
    STRINGTABLE
        <id> "text"
    END
    DIALOG <id> <x> <y> <cx> <cy>       dialog units
        STYLE <expr>                    e.g. WS_POPUP | WS_VISIBLE
        EXSTYLE <expr>
        CAPTION "text"
        FONT <points> "face"
        CLASS "window class"
        MENU <id>
        CONTROL "text" <id> "class" <style-expr> <x> <y> <cx> <cy> [<exstyle-expr>]
    END
    MENU <id>
        POPUP "text" [GRAYED|DISABLED|CHECKED|OWNERDRAW ...]
            MENUITEM "text" <id> [GRAYED|DISABLED|CHECKED|OWNERDRAW ...]
            MENUITEM SEPARATOR
        END
    END
    ACCELERATORS <id>
        <"c" | VK_NAME | number> <command> [VIRTKEY] [SHIFT] [CONTROL] [ALT] [NOINVERT]
    END
    ICON <id> "file.png"
    BITMAP <id> "file.png"
    RCDATA <id> "file"
    RCDATA <id> { <word>, "text", ... }   words are 16-bit, texts UTF-16 with a terminator

An id is a number, a defined name or a "quoted name". An expression joins
numbers and defined names with '|'; 'NOT X' clears the bits of X. A CONTROL
is always WS_CHILD and, unless 'NOT WS_VISIBLE' is given, WS_VISIBLE.
"""

import os
import re
import struct
import sys

RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING = 2, 3, 4, 5, 6
RT_ACCELERATOR, RT_RCDATA, RT_GROUP_ICON = 9, 10, 14


class JrcError(Exception):
    pass


TOKEN = re.compile(r'\s*(?:("(?:[^"\\]|\\.)*")|([{},|])|([^\s{},|"]+))')


def tokenize(line, where):
    out = []
    pos = 0
    line = line.rstrip()
    while pos < len(line):
        rest = line[pos:]
        if not rest.strip():
            break
        if rest.lstrip().startswith('#') or rest.lstrip().startswith('//'):
            break
        m = TOKEN.match(line, pos)
        if not m or m.end() == pos:
            raise JrcError(f'{where}: cannot read "{rest.strip()}"')
        pos = m.end()
        if m.group(1) is not None:
            out.append(('str', unescape(m.group(1)[1:-1], where)))
        elif m.group(2) is not None:
            out.append(('sym', m.group(2)))
        else:
            out.append(('word', m.group(3)))
    return out


def unescape(s, where):
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(s):
            raise JrcError(f'{where}: a string ends in a backslash')
        n = s[i + 1]
        simple = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\', '0': '\0'}
        if n in simple:
            out.append(simple[n])
            i += 2
        elif n == 'u':
            out.append(chr(int(s[i + 2:i + 6], 16)))
            i += 6
        else:
            raise JrcError(f'{where}: unknown escape \\{n}')
    return ''.join(out)


class Defines:
    """Names from #define lines, evaluated when first used."""

    DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)\s+(.+?)\s*(?://.*)?$')

    def __init__(self):
        self.raw = {}
        self.cache = {}

    def read(self, path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                m = self.DEFINE.match(line)
                if m:
                    self.raw.setdefault(m.group(1), m.group(2))

    def value(self, name, depth=0):
        if name in self.cache:
            return self.cache[name]
        if name not in self.raw or depth > 20:
            return None
        text = self.raw[name]
        expr = re.sub(r'\b(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\b', r'\1', text)

        def sub(m):
            v = self.value(m.group(0), depth + 1)
            if v is None:
                raise KeyError(m.group(0))
            return str(v)
        try:
            expr = re.sub(r'\b[A-Za-z_]\w*\b', sub, expr)
            if not re.fullmatch(r'[\s0-9a-fA-FxX()|+\-<>~&]*', expr):
                return None
            v = int(eval(expr, {'__builtins__': {}}, {})) & 0xFFFFFFFF
        except Exception:
            return None
        self.cache[name] = v
        return v


class Parser:
    def __init__(self, path, defines, deps):
        self.path = path
        self.defines = defines
        self.deps = deps
        self.lines = []
        self.pos = 0
        with open(path, encoding='utf-8') as f:
            for n, line in enumerate(f, 1):
                toks = tokenize(line, f'{path}:{n}')
                if toks:
                    self.lines.append((n, toks))
        self.resources = []  # (type, id or name, bytes)

    def where(self, n):
        return f'{self.path}:{n}'

    def number(self, tok, n):
        kind, text = tok
        if kind != 'word':
            raise JrcError(f'{self.where(n)}: a number was expected, not {text!r}')
        try:
            return int(text, 0) & 0xFFFFFFFF if not text.startswith('-') else int(text, 0)
        except ValueError:
            v = self.defines.value(text)
            if v is None:
                raise JrcError(f'{self.where(n)}: unknown name {text}')
            return v

    def ident(self, tok, n):
        if tok[0] == 'str':
            return tok[1]
        v = self.number(tok, n)
        if not 0 <= v <= 0xFFFF:
            raise JrcError(f'{self.where(n)}: id {v} is not 16-bit')
        return v

    def expr(self, toks, i, n):
        """Reads NAME | NUM | NOT NAME ...; returns (set, cleared, next index)."""
        value, cleared = 0, 0
        while True:
            negate = False
            if i < len(toks) and toks[i] == ('word', 'NOT'):
                negate = True
                i += 1
            if i >= len(toks):
                raise JrcError(f'{self.where(n)}: an expression ends too early')
            v = self.number(toks[i], n)
            i += 1
            if negate:
                cleared |= v
            else:
                value |= v
            if i < len(toks) and toks[i] == ('sym', '|'):
                i += 1
                continue
            return value, cleared, i

    def file_bytes(self, name, n):
        path = os.path.join(os.path.dirname(self.path), name)
        try:
            with open(path, 'rb') as f:
                self.deps.append(path)
                return f.read()
        except OSError as e:
            raise JrcError(f'{self.where(n)}: cannot read {name}: {e.strerror}')

    def next_line(self):
        if self.pos >= len(self.lines):
            raise JrcError(f'{self.path}: END is missing at the end of the file')
        line = self.lines[self.pos]
        self.pos += 1
        return line

    def parse(self):
        while self.pos < len(self.lines):
            n, toks = self.next_line()
            kw = toks[0][1] if toks[0][0] == 'word' else ''
            handler = getattr(self, 'do_' + kw.lower(), None) if kw.isupper() else None
            if not handler:
                raise JrcError(f'{self.where(n)}: unknown statement {toks[0][1]!r}')
            handler(n, toks)
        return self.resources

    def do_include(self, n, toks):
        if len(toks) != 2 or toks[1][0] != 'str':
            raise JrcError(f'{self.where(n)}: INCLUDE "file" expected')
        path = os.path.join(os.path.dirname(self.path), toks[1][1])
        if not os.path.exists(path):
            raise JrcError(f'{self.where(n)}: cannot find {toks[1][1]}')
        self.deps.append(path)
        self.defines.read(path)

    def do_stringtable(self, n, toks):
        while True:
            n, toks = self.next_line()
            if toks[0] == ('word', 'END'):
                return
            if len(toks) != 2 or toks[1][0] != 'str':
                raise JrcError(f'{self.where(n)}: <id> "text" expected')
            sid = self.ident(toks[0], n)
            self.resources.append((RT_STRING, sid, toks[1][1].encode('utf-16-le')))

    def do_dialog(self, n, toks):
        if len(toks) != 6:
            raise JrcError(f'{self.where(n)}: DIALOG <id> <x> <y> <cx> <cy> expected')
        did = self.ident(toks[1], n)
        x, y, cx, cy = (self.number(t, n) for t in toks[2:6])
        style = 0x80000000 | 0x00C00000 | 0x10000000  # popup, caption, visible
        cleared = 0
        ex = 0
        caption, font, cls, menu = '', None, None, None
        items = []
        while True:
            n, toks = self.next_line()
            kw = toks[0][1]
            if kw == 'END':
                break
            if kw == 'STYLE':
                style, cleared, i = self.expr(toks, 1, n)
            elif kw == 'EXSTYLE':
                ex, _, i = self.expr(toks, 1, n)
            elif kw == 'CAPTION':
                caption = toks[1][1]
            elif kw == 'FONT':
                font = (self.number(toks[1], n), toks[2][1])
            elif kw == 'CLASS':
                cls = toks[1][1]
            elif kw == 'MENU':
                menu = self.ident(toks[1], n)
            elif kw == 'CONTROL':
                items.append(self.control(n, toks))
            else:
                raise JrcError(f'{self.where(n)}: unknown dialog line {kw!r}')
        style &= ~cleared & 0xFFFFFFFF
        if font:
            style |= 0x40  # DS_SETFONT
        out = bytearray(struct.pack('<IIHhhhh', style, ex, len(items), x, y, cx, cy))
        out += sz_or_ord(menu)
        out += sz_or_ord(cls)
        out += sz(caption)
        if font:
            out += struct.pack('<H', font[0]) + sz(font[1])
        for it in items:
            while len(out) % 4:
                out.append(0)
            out += it
        self.resources.append((RT_DIALOG, did, bytes(out)))

    def control(self, n, toks):
        if len(toks) < 9 or toks[1][0] != 'str' or toks[3][0] != 'str':
            raise JrcError(f'{self.where(n)}: CONTROL "text" <id> "class" <style> <x> <y> <cx> <cy> expected')
        text = toks[1][1]
        cid = self.number(toks[2], n) & 0xFFFF
        cls = toks[3][1]
        style, cleared, i = self.expr(toks, 4, n)
        style = (style | 0x40000000 | 0x10000000) & ~cleared & 0xFFFFFFFF
        if len(toks) < i + 4:
            raise JrcError(f'{self.where(n)}: the control rectangle is missing')
        x, y, cx, cy = (self.number(t, n) for t in toks[i:i + 4])
        i += 4
        ex = 0
        if i < len(toks):
            ex, _, i = self.expr(toks, i, n)
        if i != len(toks):
            raise JrcError(f'{self.where(n)}: unexpected {toks[i][1]!r}')
        out = bytearray(struct.pack('<IIhhhhH', style, ex, x, y, cx, cy, cid))
        out += sz(cls) + sz(text) + struct.pack('<H', 0)
        return bytes(out)

    MENU_FLAGS = {'GRAYED': 0x1, 'DISABLED': 0x2, 'CHECKED': 0x8, 'OWNERDRAW': 0x100,
                  'MENUBREAK': 0x40, 'MENUBARBREAK': 0x20}

    def do_menu(self, n, toks):
        if len(toks) != 2:
            raise JrcError(f'{self.where(n)}: MENU <id> expected')
        mid = self.ident(toks[1], n)
        out = bytearray(struct.pack('<HH', 0, 0))
        self.menu_level(out)
        self.resources.append((RT_MENU, mid, bytes(out)))

    def menu_level(self, out):
        entries = []  # (start offset, flags offset)
        while True:
            n, toks = self.next_line()
            kw = toks[0][1]
            if kw == 'END':
                break
            if kw == 'MENUITEM' and len(toks) == 2 and toks[1] == ('word', 'SEPARATOR'):
                entries.append(len(out))
                out += struct.pack('<HH', 0x800, 0) + sz('')
                continue
            if kw not in ('MENUITEM', 'POPUP') or len(toks) < 2 or toks[1][0] != 'str':
                raise JrcError(f'{self.where(n)}: MENUITEM "text" <id>, MENUITEM SEPARATOR or POPUP "text" expected')
            flags = 0
            rest = toks[3:] if kw == 'MENUITEM' else toks[2:]
            for t in rest:
                if t[0] == 'sym' and t[1] == ',':
                    continue
                if t[1] not in self.MENU_FLAGS:
                    raise JrcError(f'{self.where(n)}: unknown menu flag {t[1]!r}')
                flags |= self.MENU_FLAGS[t[1]]
            entries.append(len(out))
            if kw == 'POPUP':
                out += struct.pack('<H', flags | 0x10) + sz(toks[1][1])
                self.menu_level(out)
            else:
                if len(toks) < 3:
                    raise JrcError(f'{self.where(n)}: the menu item id is missing')
                out += struct.pack('<HH', flags, self.number(toks[2], n) & 0xFFFF) + sz(toks[1][1])
        if not entries:
            raise JrcError(f'{self.path}: a menu level is empty')
        last = entries[-1]
        flags = struct.unpack_from('<H', out, last)[0]
        struct.pack_into('<H', out, last, flags | 0x80)

    ACCEL_FLAGS = {'VIRTKEY': 0x01, 'NOINVERT': 0x02, 'SHIFT': 0x04, 'CONTROL': 0x08, 'ALT': 0x10}

    def do_accelerators(self, n, toks):
        aid = self.ident(toks[1], n)
        entries = []
        while True:
            n, toks = self.next_line()
            if toks[0] == ('word', 'END'):
                break
            toks = [t for t in toks if t != ('sym', ',')]
            if len(toks) < 2:
                raise JrcError(f'{self.where(n)}: <key> <command> expected')
            flags = 0
            for t in toks[2:]:
                if t[1] not in self.ACCEL_FLAGS:
                    raise JrcError(f'{self.where(n)}: unknown accelerator flag {t[1]!r}')
                flags |= self.ACCEL_FLAGS[t[1]]
            if toks[0][0] == 'str':
                if len(toks[0][1]) != 1:
                    raise JrcError(f'{self.where(n)}: an accelerator key is one character')
                key = ord(toks[0][1])
                if flags & 0x01:
                    key = ord(toks[0][1].upper())
            else:
                key = self.number(toks[0], n) & 0xFFFF
            entries.append([flags, key, self.number(toks[1], n) & 0xFFFF])
        if not entries:
            raise JrcError(f'{self.where(n)}: an accelerator table is empty')
        entries[-1][0] |= 0x80
        data = b''.join(struct.pack('<HHHH', f, k, c, 0) for f, k, c in entries)
        self.resources.append((RT_ACCELERATOR, aid, data))

    def do_icon(self, n, toks):
        self.file_resource(n, toks, RT_GROUP_ICON)

    def do_bitmap(self, n, toks):
        self.file_resource(n, toks, RT_BITMAP)

    def file_resource(self, n, toks, rtype):
        if len(toks) != 3 or toks[2][0] != 'str':
            raise JrcError(f'{self.where(n)}: {toks[0][1]} <id> "file" expected')
        self.resources.append((rtype, self.ident(toks[1], n), self.file_bytes(toks[2][1], n)))

    def do_rcdata(self, n, toks):
        rid = self.ident(toks[1], n)
        if len(toks) == 3 and toks[2][0] == 'str':
            self.resources.append((RT_RCDATA, rid, self.file_bytes(toks[2][1], n)))
            return
        # Inline data, possibly over several lines, up to the closing brace.
        rest = toks[2:]
        while ('sym', '}') not in rest:
            n, more = self.next_line()
            rest += more
        if not rest or rest[0] != ('sym', '{') or rest[-1] != ('sym', '}'):
            raise JrcError(f'{self.where(n)}: RCDATA <id> {{ ... }} expected')
        data = bytearray()
        for t in rest[1:-1]:
            if t == ('sym', ','):
                continue
            if t[0] == 'str':
                data += sz(t[1])
            else:
                data += struct.pack('<H', self.number(t, n) & 0xFFFF)
        self.resources.append((RT_RCDATA, rid, bytes(data)))


def sz(text):
    return text.encode('utf-16-le') + b'\0\0'


def sz_or_ord(value):
    if value is None:
        return b'\0\0'
    if isinstance(value, int):
        return struct.pack('<HH', 0xFFFF, value)
    return sz(value)


def cpp_string(text):
    return 'u"' + ''.join(c if c.isalnum() or c in ' _-.' else f'\\u{ord(c):04x}' for c in text) + '"'


def emit(resources, source):
    seen = set()
    lines = [f'// Made by jrc.py from {os.path.basename(source)}; edit that file instead.',
             '#include "jux/ResourceTable.h"', '', 'namespace {', '']
    for i, (rtype, rid, data) in enumerate(resources):
        key = (rtype, rid)
        if key in seen:
            raise JrcError(f'{source}: resource {rid} of type {rtype} is given twice')
        seen.add(key)
        body = ','.join(str(b) for b in data) or '0'
        lines.append(f'alignas(4) const unsigned char kData{i}[] = {{{body}}};')
    lines.append('')
    if resources:
        lines.append('const jux::ResourceEntry kEntries[] = {')
        for i, (rtype, rid, data) in enumerate(resources):
            if isinstance(rid, int):
                lines.append(f'    {{{rtype}, {rid}, nullptr, kData{i}, {len(data)}}},')
            else:
                lines.append(f'    {{{rtype}, 0, {cpp_string(rid)}, kData{i}, {len(data)}}},')
        lines.append('};')
        lines.append(f'const jux::ResourceTable kTable(kEntries, {len(resources)});')
    lines += ['', '}  // namespace', '']
    return '\n'.join(lines)


def main(argv):
    args = argv[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = args[0], args[1]
    defines = Defines()
    dep_file = None
    i = 2
    while i < len(args):
        if args[i] == '--define-file' and i + 1 < len(args):
            defines.read(args[i + 1])
            i += 2
        elif args[i] == '--dep' and i + 1 < len(args):
            dep_file = args[i + 1]
            i += 2
        else:
            print(f'jrc: unknown argument {args[i]}', file=sys.stderr)
            return 2
    deps = []
    try:
        resources = Parser(source, defines, deps).parse()
        text = emit(resources, source)
    except (JrcError, OSError) as e:
        print(f'jrc: error: {e}', file=sys.stderr)
        return 1
    tmp = output + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, output)
    if dep_file:
        with open(dep_file, 'w', encoding='utf-8') as f:
            f.write(output + ': ' + ' '.join(d.replace(' ', '\\ ') for d in [source] + deps) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
