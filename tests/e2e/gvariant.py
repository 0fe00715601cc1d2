"""Reads the text form in which gdbus prints a D-Bus reply (GVariant text) into Python
values: tuples, lists, dicts, strings, numbers, booleans. Variants <v> become their value;
type annotations (@as, uint32, objectpath, ...) are dropped."""
import re

_TOKEN = re.compile(r"""
    \s+
  | (?P<string>[bB]?'(?:[^'\\]|\\.)*'|[bB]?"(?:[^"\\]|\\.)*")
  | (?P<annotation>@\S+)
  | (?P<word>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>[-+]?(?:0x[0-9a-fA-F]+|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?|inf|nan))
  | (?P<punct>[()\[\]{}<>,:])
""", re.VERBOSE)
_TYPE_WORDS = {"byte", "int16", "uint16", "int32", "uint32", "int64", "uint64", "double",
               "handle", "objectpath", "signature", "string", "boolean"}
_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", "'": "'", '"': '"', "a": "\a",
            "b": "\b", "f": "\f", "v": "\v"}


def _tokens(text):
    pos = 0
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise ValueError(f"cannot read GVariant text at {text[pos:pos + 30]!r}")
        pos = m.end()
        kind = m.lastgroup
        if kind == "annotation" or kind is None:
            continue
        if kind == "word" and m.group() in _TYPE_WORDS:
            continue
        yield kind, m.group()


def _unquote(token):
    body = token.lstrip("bB")[1:-1]
    return re.sub(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{2}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) > 1
                  else _ESCAPES.get(m.group(1), m.group(1)), body)


def parse(text):
    tokens = list(_tokens(text))
    value, pos = _value(tokens, 0)
    if pos != len(tokens):
        raise ValueError(f"trailing GVariant text: {tokens[pos:pos + 5]}")
    return value


def _value(tokens, pos):
    kind, tok = tokens[pos]
    if kind == "string":
        return _unquote(tok), pos + 1
    if kind == "number":
        return (float(tok) if any(c in tok for c in ".en") and not tok.startswith("0x")
                else int(tok, 0)), pos + 1
    if kind == "word":
        words = {"true": True, "false": False, "nothing": None}
        if tok not in words:
            raise ValueError(f"unknown GVariant word {tok}")
        return words[tok], pos + 1
    closing = {"(": ")", "[": "]", "{": "}", "<": ">"}[tok]
    pos += 1
    items, pairs = [], []
    while tokens[pos][1] != closing:
        item, pos = _value(tokens, pos)
        if tokens[pos][1] == ":":
            value, pos = _value(tokens, pos + 1)
            pairs.append((item, value))
        else:
            items.append(item)
        if tokens[pos][1] == ",":
            pos += 1
    pos += 1
    if tok == "<":
        return items[0], pos
    if tok == "(":
        return tuple(items), pos
    if tok == "{" and not items:
        return dict(pairs), pos
    if tok == "[" and pairs:  # a dictionary written as an array of entries
        return dict(pairs), pos
    return (items if tok == "[" else tuple(items)), pos
