#!/usr/bin/env python3
"""Checks that every href and src of the given windows-1251 pages leads to an
existing file, resolved the way a browser resolves it on the file system.

    check_links.py PAGE...

Links to http(s) and mailto addresses and bare "#" anchors are not followed.
A browser turns characters outside ASCII into UTF-8 before it decodes the
percent escapes, and looks the resulting bytes up as the path; so does this
check. A link that names a folder, or carries another scheme, is broken.
Prints one line per broken link and exits 1 when there is any.
"""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote_to_bytes, urlsplit

FOLLOWED = ("href", "src")
NOT_FOLLOWED_SCHEMES = ("http", "https", "mailto")
SHOWN = 40  # broken links printed; the rest are only counted


class LinkCollector(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in FOLLOWED and value is not None:
                self.links.append((tag, name, value, self.getpos()[0]))

    handle_startendtag = handle_starttag


def links_of(page):
    collector = LinkCollector()
    with open(page, "rb") as f:
        collector.feed(f.read().decode("cp1251"))
    collector.close()
    return collector.links


def target_path(page, link):
    """The file a link leads to as bytes, or None when it is not followed.
    Raises ValueError for a link no page of the site should carry."""
    link = link.strip().replace("\\", "/")
    parts = urlsplit(link)
    if parts.scheme in NOT_FOLLOWED_SCHEMES:
        return None
    if parts.scheme or parts.netloc:
        raise ValueError("unexpected scheme or host")
    if not parts.path:
        return None  # "#anchor" or "?query" on the page itself
    path = unquote_to_bytes(parts.path.encode("utf-8"))
    if path.startswith(b"/"):
        raise ValueError("absolute path")
    base = os.path.dirname(os.path.abspath(os.fsencode(page)))
    return os.path.normpath(os.path.join(base, path))


def main(pages):
    broken = 0
    for page in pages:
        for tag, attr, link, line in links_of(page):
            try:
                target = target_path(page, link)
            except ValueError as why:
                target, fault = b"", str(why)
            else:
                if target is None:
                    continue
                fault = None if os.path.isfile(target) else "no such file"
            if fault:
                broken += 1
                if broken <= SHOWN:
                    print(f"{page}:{line}: <{tag} {attr}={link!r}> is broken ({fault}: {os.fsdecode(target)!r})")
    if broken > SHOWN:
        print(f"... {broken} broken links in all")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
