#!/usr/bin/env python3
"""Writes the default page templates into data/templates/.

Every page of the site shares one look (the style sheet below) and one
navigation bar, so the templates are generated from this file rather than
kept in step by hand. The output is windows-1251 with CR LF line ends, like
the pages the converter writes.

Line roles that the converter relies on (counted from 0):
  sh_sublist.txt   0-2 group header (2 alone opens an ungrouped list),
                   3 one row, 4 closing line
  sh_sort_l.txt    0-2 group header, 3 one computer of a group, 4 footer
  sh_svodN_l.txt,
  sh_UsvodN_l.txt  0-3 group header, 4 one line, 5 footer
  sh_health_l.txt  0-5 a row of each first block, 6 a block without rows,
                   7 the end of a block past its rows ("And N more"),
                   8-10 a row of the licences, required and forbidden blocks
  sh_overview_l.txt 0-2 the licence table's start, row and end, 3 no
                   licences, 4 a trend's section, 5 one chart, 6 a note
Template lines are kept short: the converter keeps at most 555 characters
behind a replaced tag.

It also writes the site's index: sh_index.txt (the converter writes it as
configs/index.htm, with the user summaries the settings define) and
data/www/index.htm in the output root, which leads there.

Usage: make_templates.py [templates folder [index page]]
"""
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent / "data"
OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else DATA / "templates"
INDEX = Path(sys.argv[2]) if len(sys.argv) > 2 else DATA / "www" / "index.htm"

DOCTYPE = "<!DOCTYPE html>"
# The pages are written in windows-1251; the declaration comes first in the
# head, inside the first 1024 bytes, so that a browser reads the page with it.
META = ['<meta charset="windows-1251">',
        '<meta name="viewport" content="width=device-width, initial-scale=1">']
# The pages' own words are English; the reports' values keep their bytes.
LANG = "en"

# Colours meet WCAG AA (4.5:1 for text) on the backgrounds they are used on,
# also the row colours the converter writes from the settings; cells that the
# converter colours get black text, which reaches 6:1 or more on every colour
# of the default settings.
# Links are underlined outside the navigation bar, so they show without
# colour. The pictures are pixel drawings: they are scaled without smoothing.
STYLE = """\
<style>
body{margin:0;background:#eef1f5;color:#1d2733;font:13px/1.5 Verdana,Tahoma,Arial,sans-serif}
a{color:#1a4f8b;text-decoration:underline;text-underline-offset:2px}
a:hover,a:focus{color:#b8321f}
img{border:0;vertical-align:middle;image-rendering:pixelated}
#nav{display:flex;flex-wrap:wrap;align-items:center;gap:2px 4px;background:#22384f;padding:4px 10px;border-bottom:3px solid #e0a526;line-height:1.6}
#nav a{color:#e4ecf4;padding:2px 6px;white-space:nowrap;text-decoration:none}
#nav a:hover,#nav a:focus,#nav a.cur{background:#e0a526;color:#22384f}
#nav span{color:#a9bccf;margin:0 2px 0 10px;font-size:12px;text-transform:uppercase}
#nav a.more{font-style:italic}
.m_computer #nav a.n1,.m_user #nav a.n2,.m_date #nav a.n3,.m_ip #nav a.n4,.m_mac #nav a.n5{background:#e0a526;color:#22384f}
th span.cx{display:none}
.m_computer th span.c1,.m_user th span.c2,.m_date th span.c2,.m_ip th span.c2,.m_mac th span.c3{display:inline}
#main{padding:8px 16px 16px}
h1{font-size:19px;margin:6px 0 10px;color:#22384f}
h1 img{margin-right:6px}
h1 .inv{font-weight:normal;font-size:15px;color:#4a5a6a;margin-left:8px;white-space:nowrap}
h2.band{font-size:13px;margin:0;padding:4px 8px;background:#2f4a66;color:#fff;font-weight:normal}
p.intro{margin:0 0 10px;color:#4a5a6a}
p.total{margin:10px 0 0;font-weight:bold;color:#22384f}
p.filter input{font:inherit;padding:3px 6px;border:1px solid #5b6b7c;border-radius:3px;min-width:16em;max-width:100%}
p.jump a{display:inline-block;min-width:1.6em;margin:0 2px 4px 0;text-align:center}
ul.results{padding-left:1.2em}
ul.results .kind{color:#4a5866;font-size:12px}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse}
td{overflow-wrap:break-word}
table.head td,table.rows td{overflow-wrap:anywhere}
td[bgcolor],tr[bgcolor] td{color:#000}
table.head{background:#fff;width:100%;margin:0 0 10px}
@media (min-width:900px){
.facts{display:grid;grid-template-columns:1fr 1fr;grid-template-areas:"id hw" "perf hw";gap:0 10px;align-items:start}
.facts .ident{grid-area:id}
.facts .perf{grid-area:perf}
.facts .hw{grid-area:hw}
}
table.head th{text-align:left;vertical-align:top;background:#dde5ee;color:#3a4b5c;font-weight:normal;padding:3px 8px;border:1px solid #c5d0dc;width:11em}
table.head td{padding:3px 8px;border:1px solid #c5d0dc;vertical-align:top}
table.perf th{width:auto}
table.perf td{text-align:center;font-weight:bold;width:25%}
td.score{white-space:nowrap}
.block{background:#fff;border:1px solid #c5d0dc;margin:0 0 10px}
.block h2{font-size:14px;margin:0;padding:4px 8px;background:#2f4a66;color:#fff}
h3.grp{font-size:13px;margin:6px 6px 2px;color:#22384f}
h3.grp img{margin-right:6px}
table.rows{width:100%;margin:0 0 4px}
table.rows td{padding:3px 8px 3px 30px;border-bottom:1px solid #e3e8ee}
table.rows th{text-align:left;font-size:13px;color:#22384f;padding:8px 6px 2px}
table.rows th img{margin-right:6px}
#Disabl td{color:#5c5c5c;font-style:italic;text-decoration:line-through}
.up{text-align:right;padding:2px 8px 4px}
table.list{width:100%;background:#fff;border:1px solid #c5d0dc;margin:0 0 10px}
table.list th{text-align:left;background:#2f4a66;color:#fff;font-weight:normal;padding:4px 8px}
table.list td{padding:4px 8px;border-bottom:1px solid #e3e8ee;vertical-align:top}
table.list td.hint{color:#5d6a78;font-size:12px}
table.pages td.k{width:35%}
tr.gh td{background:#dde5ee;color:#22384f;font-weight:bold;border-top:2px solid #9fb2c6}
tr.gi td.k{padding-left:24px}
tr.gf td{height:4px;padding:0;background:#dde5ee}
.gnum{color:#4f6072;font-weight:normal}
.cnt{color:#7a4800;font-weight:normal}
div.grp{background:#fff;border:1px solid #c5d0dc;margin:0 0 10px}
div.grp h2{font-size:13px;margin:0;padding:4px 8px;background:#dde5ee;color:#22384f}
table.sv{width:100%}
table.sv th{text-align:left;font-weight:normal;color:#3a4b5c;padding:3px 8px;border-bottom:1px solid #c5d0dc;font-size:12px}
table.sv td{padding:4px 8px;vertical-align:top}
table.sv tr.gf td{height:auto;padding:3px 8px;font-size:12px;color:#56626f;background:#f6f8fa}
.foot{font-size:12px;color:#56626f;border-top:1px solid #c5d0dc;padding:6px 16px;background:#f6f8fa}
@media (max-width:600px){
body{font-size:14px}
#nav{padding:4px 6px}
#nav span{margin:0 0 0 6px}
#main{padding:6px 8px 12px}
h1 .inv{display:block;margin:2px 0 0}
table.head th{width:8em}
table.rows td{padding-left:12px}
}
</style>"""

# (href, text, css class) of every page the site has; the user summaries
# are the ones the settings define, which only the converter knows.
PAGES = [
    ("sort1.htm", "Name", "n1"), ("sort2.htm", "User", "n2"),
    ("sort3.htm", "Date", "n3"), ("sort4.htm", "IP", "n4"),
    ("sort5.htm", "MAC", "n5"),
    ("svod6.htm", "Record dates", "n6"), ("soft.htm", "Software", "n7"),
    ("svod8.htm", "Processors", "n8"), ("svod9.htm", "Memory", "n9"),
    ("svod10.htm", "Subnets", "n10"),
    ("health.htm", "Health", "n13"), ("changes.htm", "Changes", "n15"), ("search.htm", "Search", "n14"),
    ("overview.htm", "Overview", "n16"),
]
# The overview leads the bar, without a group title of its own; the user
# summaries are the settings' own (None).
GROUPS = [("", PAGES[13:14]), ("Sorted by", PAGES[0:5]), ("Summaries", PAGES[5:10]), ("User summaries", None),
          ("Tools", PAGES[10:13])]


def nav(root: str, current: str = "", pages: str = None, user_summaries: bool = False) -> list:
    """The navigation bar; root leads from the page to the site's root
    ("../" from the pages of configs/), pages to the configs folder. The
    five sort pages share one template, so theirs is marked by the body's
    class instead.

    The user summaries are those the settings define, under their own
    titles: pages the converter makes besides the computer, sort and summary
    pages fill the tag {<UserSummaries>} with their links (user_summaries);
    the others, whose bytes are fixed by what the converter fills in them,
    lead to the list on the index page."""
    index_mark = ' class="cur" aria-current="page"' if current == "index.htm" else ""
    if pages is None:
        pages = "" if root else "configs/"
    lines = ['<nav id="nav" aria-label="Pages">',
             f'<a href="{pages}index.htm"{index_mark}><img src="{root}images/logo_s.gif" width="16" height="16"'
             ' alt=""> Index</a>']
    for title, group in GROUPS:
        if group is None:
            link = "{<UserSummaries>}" if user_summaries else f'<a href="{pages}index.htm#user" class="more">on the index</a>'
            lines.append(f"<span>{title}</span> " + link)
            continue
        links = []
        for href, text, cls in group:
            mark = f'class="{cls} cur" aria-current="page"' if href == current else f'class="{cls}"'
            links.append(f'<a href="{pages}{href}" {mark}>{text}</a>')
        lines.append((f"<span>{title}</span> " if title else "") + " ".join(links))
    lines.append("</nav>")
    return lines


def style_for(selectors: tuple) -> str:
    """The style sheet cut down to the rules whose selectors start with one of
    selectors: for pages written by the thousand, where the whole sheet
    would be most of each page."""
    kept, block = [], []
    for line in STYLE.splitlines():
        if line.startswith("@media"):
            block = [line]
        elif line == "}" and block:
            if len(block) > 1:
                kept += block + [line]
            block = []
        elif line.startswith("<") or line.startswith(selectors):
            (block if block else kept).append(line)
    return "\n".join(kept)


def with_rules(style: str, rules: str) -> str:
    """A style sheet with the rules of one kind of page added at its end."""
    return style.replace("</style>", rules + "\n</style>")


# The licence notes of the catalog and of the title pages.
LICENSE_RULES = """\
.lic{display:inline-block;margin-left:6px;font-size:12px;color:#4a5a6a}
.lic.over{color:#b8321f;font-weight:bold}"""


def head(title: str, root: str, body_class: str = "", scripts: tuple = (), style: str = None) -> list:
    """The head; scripts are the site's own, run after the page is read
    (the pages work without them)."""
    body = f'<body id="top" class="{body_class}">' if body_class else '<body id="top">'
    return [DOCTYPE, f'<html lang="{LANG}">', "<head>", *META, f"<title>{title}</title>",
            f'<link rel="icon" href="{root}favicon.ico">', *(style or STYLE).splitlines(),
            *[f'<script src="{s}" defer></script>' for s in scripts], "</head>", body]


# The filter box of the list pages (www/filter.js).
FILTER = ("../filter.js",)


def write(name: str, lines: list, folder: Path = None) -> None:
    data = ("\r\n".join(lines) + "\r\n").encode("cp1251")
    (folder or OUT).joinpath(name).write_bytes(data)


# ---------------------------------------------------------------- computer page

def computer_page() -> None:
    # Titled and headed by the computer's name, its inventory number beside
    # it; reports without one show "Компьютер" and the name there, as in the
    # identity table.
    write("sh_start.txt", [
        *head("{<aCompName>} &middot; {<aInvN>}", "../"),
        *nav("../"),
        '<main id="main">',
        '<h1><img src="../images/m_computer.gif" width="16" height="16" alt="">{<aCompName>}'
        ' <span class="inv">{<aInvN>}</span></h1>',
        '<div class="facts">',
        '<table class="head ident">',
        '<tr><th scope="row">Computer name</th><td><b>{<aCompName>}</b></td></tr>',
        '<tr><th scope="row">Inventory number</th><td>{<aInvN>}</td></tr>',
        '<tr><th scope="row">User</th><td bgcolor="#{<aRights>}">{<aUser>}</td></tr>',
        '<tr><th scope="row">Record date</th><td>{<aDate>}</td></tr>',
        '<tr><th scope="row">IP address</th><td>{<aIP>}</td></tr>',
        '<tr><th scope="row">MAC address</th><td>{<mMAC>}</td></tr>',
        '<tr><th scope="row">Operating system</th><td>{<aOS>}</td></tr>',
        '<tr><th scope="row">Notes</th><td>{<aInfo>}</td></tr>',
        '</table>',
        '<table class="head perf">',
        '<tr><th scope="col">Processor clock</th><th scope="col">Memory</th>'
        '<th scope="col">Disks total</th><th scope="col">Score</th></tr>',
        '<tr><td bgcolor="#{<CPUcolor>}">{<aCPUfreq>} MHz</td>',
        '<td bgcolor="#{<MEMcolor>}">{<aMemory>} MB</td>',
        '<td bgcolor="#{<HDDcolor>}">{<aHDDtotal>} MB</td>',
        '<td class="score"><img src="../images/score{<ScoreImg>}.gif"'
        ' width="56" height="12" alt="score {<ScoreImg>} of 7"> {<ScoreTxt>}</td></tr>',
        '</table>',
        '<table class="head hw">',
        '<tr><th scope="row">Processor</th><td>{<mCPU>}</td></tr>',
        '<tr><th scope="row">Motherboard</th><td>{<aMB>}</td></tr>',
        '<tr><th scope="row">BIOS</th><td>{<aBIOS>}</td></tr>',
        '<tr><th scope="row">Video</th><td>{<mVideo>}</td></tr>',
        '<tr><th scope="row">Monitor</th><td>{<mMonitor>}</td></tr>',
        '<tr><th scope="row">Hard disks</th><td>{<mHDD>}</td></tr>',
        '<tr><th scope="row">CD/DVD drives</th><td>{<mCDROM>}</td></tr>',
        '<tr><th scope="row">Network adapters</th><td>{<mNet>}</td></tr>',
        '</table>',
        '</div>',
    ])
    # The "{<OnlySort>}" line (tag first, 12 characters, dropped by the
    # converter) appears in report sections only, not in the Drives block.
    # The block's rows, group headings among them, are one table: a line
    # before any heading (its first word empty) or a group of an empty word
    # still stands in a table.
    write("sh_list.txt", [
        '<div class="block" id="b{<sNumber>}">',
        '<h2>{<SectionName>}</h2>',
        '<table class="rows">',
        '{<SectionData>}',
        '</table>',
        '{<OnlySort>}<div class="up"><a href="#top">top of page</a></div>',
        '</div>',
    ])
    # A group's heading is a row of the block's table (lines 0 and 1); the
    # lines that open and close a group (2 and 4) are empty, so every order
    # in which the converter writes them makes valid markup. The group's
    # picture only repeats its name.
    write("sh_sublist.txt", [
        '<tr id="g{<sNumber>}"><th scope="rowgroup">',
        '<img src="../images/{<GroupImg>}" width="16" height="16" alt="">{<GroupName>}</th></tr>',
        '',
        '<tr{<LineAttr>}><td>{<Line>}</td></tr>',
        '',
    ])
    # The computer's recent changes, from the history the converter keeps
    # (the block's lines are in sh_changes_l.txt); nothing without any.
    write("sh_end.txt", [
        '{<Changes>}',
        '</main>',
        '<footer class="foot">Report file {<FileName>} &middot; {<Sign>}</footer>',
        '</body>',
        '</html>',
    ])


# ------------------------------------------------------------------- sort pages

def sort_pages() -> None:
    # The "{<SortData>}" line is also the row of a computer that is alone
    # under its key ("{<SortData>}" becomes one blank there). Both texts link
    # to the computer's page, since the key may be empty.
    entry = ('<td class="k"><a href="{<FileName>}.htm" title="{<sortHint>}">{<SortText>}</a></td>'
             '<td><a href="{<FileName>}.htm">{<SubSortText>}</a></td><td class="hint">{<sortHint>}</td></tr>')
    write("sh_sort.txt", [
        *head("Computers by {<SortName>}", "../", "{<SortImg>}", FILTER),
        *nav("../"),
        '<main id="main">',
        '<h1><img src="../images/{<SortImg>}.gif" width="16" height="16" alt="">Computers by {<SortName>}</h1>',
        '<p class="intro">Computers that share a key are gathered under a heading.</p>',
        '<div class="scroll">',
        '<table class="list">',
        # The second column holds another text on each page; the body's
        # class (the page's picture key) shows the matching heading.
        '<tr><th scope="col">{<SortName>}</th><th scope="col"><span class="cx c1">IP address</span>'
        '<span class="cx c2">Computer</span><span class="cx c3">Adapter</span></th>'
        '<th scope="col">Details</th></tr>',
        '<tr class="one">{<SortData>}' + entry,
        '</table>',
        '</div>',
        '</main>',
        '<footer class="foot">Varno WWW site &middot; <a href="../index.htm">index</a></footer>',
        '</body>',
        '</html>',
    ])
    # The group number only makes the heading's anchor: it means nothing to
    # the reader.
    write("sh_sort_l.txt", [
        '<tr class="gh" id="g{<sNumber>}">',
        '<td colspan="3">{<SortText>}</td>',
        '</tr>',
        '<tr class="gi">' + entry,
        '<tr class="gf"><td colspan="3"></td></tr>',
    ])


# ---------------------------------------------------------------- summary pages

def computer_link(file_field: int, name_field: int) -> str:
    return f'<td><a href="{{<F{file_field}>}}.htm">{{<F{name_field}>}}</a></td>'


def cells(*fields: int) -> str:
    return "".join(f"<td>{{<F{n}>}}</td>" for n in fields)


# template stem -> (nav href, picture, title, intro, group heading, total text,
#                   column titles, row cells)
SUMMARIES = {
    "sh_svod6": ("svod6.htm", "m_date", "Computers by record date",
                 "Reports grouped by the date they were recorded, newest first.",
                 "{<F2>}", "Computers listed",
                 ["Computer", "Inventory number", "User and notes", "IP address", "MAC address"],
                 computer_link(3, 5) + cells(1, 4, 6, 7)),
    "sh_svod7": ("svod7.htm", "windows_soft", "Installed software",
                 "Every program title with the computers it is installed on.",
                 "{<F2>}", "Installations listed",
                 ["Computer", "Inventory number", "User and notes", "Record date"],
                 computer_link(3, 1) + cells(4, 5, 6)),
    "sh_svod8": ("svod8.htm", "cpu", "Processors",
                 "Computers grouped by processor, smaller memory first.",
                 "{<F2>}", "Computers listed",
                 ["Computer", "Memory, MB", "Hard disks", "Disks, MB", "CD/DVD", "Video",
                  "Board", "Vendor", "Serial number"],
                 computer_link(3, 9) + cells(4, 5, 6, 7, 8, 10, 11, 12)),
    "sh_svod9": ("svod9.htm", "memory", "Memory",
                 "Computers grouped by memory size class.",
                 "Memory below {<F2>}", "Computers listed",
                 ["Computer", "Memory, MB", "Processor", "Hard disks", "Disks, MB", "CD/DVD",
                  "Board", "Vendor", "Serial number"],
                 computer_link(3, 9) + cells(4, 8, 5, 6, 7, 10, 11, 12)),
    "sh_svod10": ("svod10.htm", "m_ip", "IP subnets",
                  "Computers grouped by the named address ranges of the settings.",
                  "{<F2>}", "Computers listed",
                  ["IP address", "Computer", "User and notes", "Inventory number", "Record date"],
                  cells(4) + computer_link(3, 5) + cells(6, 7, 8)),
}
USER_SUMMARY_COLUMNS = (["Computer", "Inventory number", "User and notes", "IP address", "Record date",
                         "Processor", "Memory, MB", "Board"],
                        computer_link(3, 1) + cells(4, 5, 7, 6, 9, 10, 12))
USER_SUMMARIES = {
    1: ("printer", "Printers", "Printers found among the devices of each computer."),
    2: ("windows_soft", "Operating systems", "Computers grouped by their operating system."),
    3: ("default", "User summary 3", "Items of the third user-defined summary."),
    4: ("default", "User summary 4", "Items of the fourth user-defined summary."),
    5: ("default", "User summary 5", "Items of the fifth user-defined summary."),
}


def summary(stem: str, href: str, picture: str, title: str, intro: str, heading: str, total: str,
            columns: list, row: str) -> None:
    # Lines after the "{<SortData>}" line get "{<aSum>}" and "{<Sign>}".
    write(stem + ".txt", [
        *head(title, "../", scripts=FILTER),
        *nav("../", href),
        '<main id="main">',
        f'<h1><img src="../images/{picture}.gif" width="16" height="16" alt="">{title}</h1>',
        f'<p class="intro">{intro}</p>',
        '{<SortData>}',
        f'<p class="total">{total}: {{<aSum>}}</p>',
        '</main>',
        '<footer class="foot">{<Sign>}</footer>',
        '</body>',
        '</html>',
    ])
    # The group number counts the groups, so it stays in the heading; wide
    # tables scroll inside their box on a narrow screen.
    header = "".join(f'<th scope="col">{c}</th>' for c in columns)
    write(stem + "_l.txt", [
        '<div class="grp" id="g{<sNumber>}">',
        f'<h2><span class="gnum">{{<sNumber>}}.</span> {heading} <span class="cnt">({{<aCount>}})</span></h2>',
        '<div class="scroll"><table class="sv">',
        f'<tr>{header}</tr>',
        f'<tr{{<LineAttr>}}>{row}</tr>',
        f'<tr class="gf"><td colspan="{len(columns)}">{{<aCount>}} in this group</td></tr></table></div></div>',
    ])


def summary_pages() -> None:
    for stem, fields in SUMMARIES.items():
        summary(stem, *fields)
    columns, row = USER_SUMMARY_COLUMNS
    for k, (picture, title, intro) in USER_SUMMARIES.items():
        summary(f"sh_Usvod{k}", f"usvod{k}.htm", picture, title, intro, "{<F2>}",
                "Distinct items", columns, row)


# ------------------------------------------------------------------ health page

# key of the block (its count and rows tags), heading, column titles; the
# row line of each block is the line of sh_health_l.txt at its place.
HEALTH_BLOCKS = [
    ("skipped", "Reports skipped in this run", ["Report", "Reason"]),
    ("stale", "Computers that stopped reporting", ["Computer", "User", "IP address", "Record date", "Days"]),
    ("smart", "Disks with S.M.A.R.T. warnings", ["Computer", "Disk", "Attribute", "Raw value", "Why"]),
    ("drives", "Drives nearly full", ["Computer", "Drive"]),
    ("macs", "MAC addresses in reports of different computers", ["MAC address", "Computers"]),
    ("names", "Computer names in several reports", ["Name", "Reports"]),
    # Blocks added later: their row lines follow the "Nothing found." and
    # "And N more" lines.
    ("licenses", "Licences over their seats", ["Licence", "Owned", "Installed", "Over", "Computers"]),
    ("required", "Required software missing", ["Computer", "Missing"]),
    ("forbidden", "Forbidden software installed", ["Computer", "Found"]),
]
FIRST_HEALTH_BLOCKS = 6


def health_page() -> None:
    lines = [*head("Health", "../"), *nav("../", "health.htm", user_summaries=True), '<main id="main">',
             '<h1><img src="../images/smart_.gif" width="16" height="16" alt="">What needs a look</h1>',
             '<p class="intro">Made with the lists; a record date counts as old after {<StaleDays>} days.'
             ' A disk attribute is listed when its value has fallen to or below its threshold (not 0),'
             ' and a watched attribute when its raw value is above 0.</p>',
             '<table class="list"><tr><th scope="col">Finding</th><th scope="col">Count</th></tr>']
    for key, heading, _ in HEALTH_BLOCKS:
        lines.append(f'<tr><td><a href="#{key}">{heading}</a></td><td>{{<Count_{key}>}}</td></tr>')
    lines += ['</table>',
              '<p>The inventory for spreadsheets: <a href="computers.xlsx">computers.xlsx</a>,'
              ' <a href="software.xlsx">software.xlsx</a>; for other programs: <a href="computers.csv">computers.csv</a>,'
              ' <a href="software.csv">software.csv</a>, <a href="computers.json">computers.json</a>.</p>']
    for key, heading, columns in HEALTH_BLOCKS:
        header = "".join(f'<th scope="col">{c}</th>' for c in columns)
        lines += [f'<h2 id="{key}">{heading} ({{<Count_{key}>}})</h2>',
                  '<div class="scroll"><table class="list">', f'<tr>{header}</tr>',
                  f'{{<Rows_{key}>}}', '</table></div>']
    lines += ['</main>', '<footer class="foot">{<Sign>}</footer>', '</body>', '</html>']
    write("sh_health.txt", lines)
    rows = ["<tr>" + "".join(f"<td>{{<F{n}>}}</td>" for n in range(1, len(columns) + 1)) + "</tr>"
            for _, _, columns in HEALTH_BLOCKS]
    # One cell: the blocks have tables of different widths.
    nothing = '<tr><td class="hint">Nothing found.</td></tr>'
    # A block past its rows ends with this line.
    more = ('<tr><td class="hint">And {<More>} more: every one is in'
            ' <a href="computers.json">computers.json</a>.</td></tr>')
    write("sh_health_l.txt", rows[:FIRST_HEALTH_BLOCKS] + [nothing, more] + rows[FIRST_HEALTH_BLOCKS:])


# ----------------------------------------------------------------- changes page

CHANGE_COLUMNS = ('<tr><th scope="col">Record dates</th><th scope="col">Change</th><th scope="col">Of</th>'
                  '<th scope="col">Before</th><th scope="col">After</th></tr>')
CHANGE_ROW = ('<tr><td>{<OldDate>} &rarr; {<NewDate>}</td><td>{<Kind>}</td><td>{<Subject>}</td>'
              '<td>{<Old>}</td><td>{<New>}</td></tr>')


def changes_page() -> None:
    """changes.htm: what changed on every computer in the last days, the
    computer with the newest change first. The line template's lines: a
    computer's group (start, row, end), the line of a page without changes,
    and the block of a computer page (start, row, end)."""
    write("sh_changes.txt", [
        *head("Changes", "../"),
        *nav("../", "changes.htm", user_summaries=True),
        '<main id="main">',
        '<h1><img src="../images/m_date.gif" width="16" height="16" alt="">What changed</h1>',
        '<p class="intro">Changes found in the reports of the last {<Days>} days, newest first:'
        ' {<Count>} on {<Computers>} computers. A computer is known by its report file\'s name;'
        ' a computer whose report is gone is named without a link.</p>',
        '{<ChangesData>}',
        '</main>',
        '<footer class="foot">{<Sign>}</footer>',
        '</body>',
        '</html>',
    ])
    write("sh_changes_l.txt", [
        '<div class="grp"><h2>{<ComputerLink>} <span class="cnt">({<Count>})</span></h2>'
        '<div class="scroll"><table class="sv">' + CHANGE_COLUMNS,
        CHANGE_ROW,
        '</table></div></div>',
        '<p class="hint">No changes in the last {<Days>} days.</p>',
        '<div class="block" id="changes"><h2>Changes in the last {<Days>} days</h2>'
        '<div class="scroll"><table class="list">' + CHANGE_COLUMNS,
        CHANGE_ROW,
        '</table></div></div>',
    ])


# --------------------------------------------------------- software and search

# The rules a software title's page uses: there is one such page per title.
TITLE_PAGE_RULES = ("body", "a", "img", "#nav", "#main", "h1", "p.intro", "p.filter", ".scroll", "table{",
                    "td{", "table.list", ".foot")


def software_pages() -> None:
    write("sh_soft.txt", [
        *head("Software catalog", "../", scripts=FILTER, style=with_rules(STYLE, LICENSE_RULES)),
        *nav("../", "soft.htm", user_summaries=True),
        '<main id="main">',
        '<h1><img src="../images/windows_soft.gif" width="16" height="16" alt="">Software catalog</h1>',
        '<p class="intro">Every program title once, with the number of computers that have it.'
        ' Titles that differ only in letter case are one title, in the spelling met first.{<SummaryNote>}</p>',
        '<p class="jump">{<Letters>}</p>',
        '{<SoftData>}',
        '<p class="total">Titles: {<aSum>}</p>',
        '</main>',
        '<footer class="foot">{<Sign>}</footer>',
        '</body>',
        '</html>',
    ])
    write("sh_soft_l.txt", [
        '<div class="grp" id="{<LetterId>}"><h2>{<Letter>}</h2><div class="scroll"><table class="list">'
        '<tr><th scope="col">Title</th><th scope="col">Computers</th></tr>',
        '<tr><td><a href="{<TitlePage>}">{<Title>}</a></td><td>{<Count>}{<License>}</td></tr>',
        '</table></div></div>',
        '<a href="#{<LetterId>}">{<Letter>}</a> ',
        ' The <a href="svod7.htm">software summary</a> ({<Size>}) lists them all on one page.',
        ' The software summary (svod7.htm, {<Size>}) lists them all on one page, too large for a browser:'
        ' its rows are in <a href="software.xlsx">software.xlsx</a> and <a href="software.csv">software.csv</a>.',
    ])
    # A title's page lives in configs/soft/.
    write("sh_softtitle.txt", [
        *head("{<Title>}", "../../", scripts=("../../filter.js",),
              style=with_rules(style_for(TITLE_PAGE_RULES), LICENSE_RULES)),
        *nav("../../", "", "../", user_summaries=True),
        '<main id="main">',
        '<h1><img src="../../images/windows_soft.gif" width="16" height="16" alt="">{<Title>}</h1>',
        '<p class="intro">Installed on {<Count>} computers.{<License>} <a href="../soft.htm">All titles</a></p>',
        '<div class="scroll"><table class="list">',
        '<tr><th scope="col">Computer</th><th scope="col">Inventory number</th>'
        '<th scope="col">User and notes</th></tr>',
        '{<SoftData>}',
        '</table></div>',
        '</main>',
        '<footer class="foot">{<Sign>}</footer>',
        '</body>',
        '</html>',
    ])
    write("sh_softtitle_l.txt", [
        # The record date ({<F5>}) is left out: it changes with every new
        # report, and each of a computer's title pages would be written again.
        '<tr><td><a href="../{<F2>}.htm">{<F1>}</a></td><td>{<F3>}</td><td>{<F4>}</td></tr>',
    ])
    write("sh_search.txt", [
        *head("Search", "../", scripts=("../search.js", "search-index.js")),
        *nav("../", "search.htm", user_summaries=True),
        '<main id="main">',
        '<h1><img src="../images/m_computer.gif" width="16" height="16" alt="">Search</h1>',
        '<p class="intro">Computer names, users, every IP and MAC address of a computer (a MAC address with or'
        ' without colons or dashes), inventory numbers and software titles; letter case is ignored, and'
        ' &#1025; is taken as &#1045;.</p>',
        '<noscript><p>The search needs scripts; the lists of the site work without them.</p></noscript>',
        '<p class="filter"><label for="q">Find</label> <input type="search" id="q" autocomplete="off"></p>',
        '<p id="count" aria-live="polite"></p>',
        '<ul id="results" class="results"></ul>',
        '</main>',
        '<footer class="foot">{<Sign>}</footer>',
        '</body>',
        '</html>',
    ])


# --------------------------------------------------------------------- overview

# Headline counts: tag key, text, where it leads, and whether more than none
# is a problem (the card is marked then).
OVERVIEW_CARDS = [
    ("computers", "computers", "sort1.htm", False),
    ("reporting", "reported within {<StaleDays>} days", "sort3.htm", False),
    ("stale", "stopped reporting", "health.htm#stale", True),
    ("skipped", "reports skipped", "health.htm#skipped", True),
    ("smart", "S.M.A.R.T. warnings", "health.htm#smart", True),
    ("drives", "drives nearly full", "health.htm#drives", True),
    ("overused", "licences over their seats", "health.htm#licenses", True),
    ("forbidden", "computers with forbidden software", "health.htm#forbidden", True),
    ("required", "computers missing required software", "health.htm#required", True),
]

# The series' colours reach 3:1 on white; the last four are also dashed.
SERIES_COLOURS = ["#1f5fa8", "#b8321f", "#2e7d32", "#7b3fa0", "#a35c00", "#00777a", "#5a5a5a", "#c2185b"]
OVERVIEW_RULES = "\n".join([
    "ul.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(10.5em,1fr));gap:8px;"
    "list-style:none;margin:0 0 14px;padding:0}",
    "ul.cards a{display:block;height:100%;box-sizing:border-box;background:#fff;border:1px solid #c5d0dc;"
    "border-left:5px solid #5b6b7c;padding:6px 10px;text-decoration:none;color:#1d2733}",
    "ul.cards a:hover,ul.cards a:focus{background:#f6f8fa;color:#1d2733}",
    "ul.cards b{display:block;font-size:22px;line-height:1.2;color:#22384f}",
    "ul.cards .bad a{border-left-color:#b8321f}",
    "ul.cards .good a{border-left-color:#2e7d32}",
    "p.stale{background:#fbe3df;border:1px solid #b8321f;color:#6e1a0e;padding:6px 10px;font-weight:bold}",
    "h2.sec{font-size:16px;margin:16px 0 8px;color:#22384f}",
    "tr.over td{background:#fbe3df}",
    "td.who{min-width:14em}",
    "section.trend{background:#fff;border:1px solid #c5d0dc;margin:0 0 12px;padding:6px 10px}",
    "section.trend h3{margin:2px 0 6px;font-size:14px;color:#22384f}",
    ".charts{display:grid;grid-template-columns:repeat(auto-fit,minmax(280px,1fr));gap:12px}",
    "figure{margin:0;min-width:0}",
    "figcaption{font-size:12px;color:#3a4b5c}",
    "svg.chart{display:block;width:100%;height:auto;max-width:600px}",
    "svg.chart text{font-size:11px;fill:#3a4b5c}",
    "svg.chart path{fill:none;stroke-width:2}",
    "svg.chart path.grid{stroke:#d5dde6;stroke-width:1}",
    "svg.chart g{fill:currentColor}",
    "svg.chart .s4,svg.chart .s5,svg.chart .s6,svg.chart .s7{stroke-dasharray:6 3}",
    *[f".s{i}{{stroke:{c};color:{c}}}" for i, c in enumerate(SERIES_COLOURS)],
    "ul.legend{list-style:none;margin:4px 0;padding:0;display:flex;flex-wrap:wrap;gap:2px 12px}",
    ".sw{margin-right:3px;font-size:15px;line-height:1}",
    "summary{cursor:pointer;color:#1a4f8b;margin:4px 0}",
    "table.num td{text-align:right}",
    "table.num caption{text-align:left;font-size:12px;color:#3a4b5c;padding:2px 0}",
])

# Shows the banner when the page is older than its hours, reckoned from
# the credit line's "Created dd.mm.yyyy hh:mm:ss" (the run's local time);
# without scripts the page reads the same, the banner hidden.
STALE_SCRIPT = [
    "<script>",
    "(function () {",
    '  var banner = document.getElementById("stale"), made = document.getElementById("made");',
    "  var m = /Created (\\d+)\\.(\\d+)\\.(\\d+) (\\d+):(\\d+):(\\d+)/.exec(made ? made.textContent : \"\");",
    '  var hours = Number(banner.getAttribute("data-hours"));',
    "  if (!m || !(hours > 0)) return;",
    "  var when = new Date(+m[3], m[2] - 1, +m[1], +m[4], +m[5], +m[6]);",
    "  if (Date.now() - when.getTime() > hours * 3600000) banner.hidden = false;",
    "})();",
    "</script>",
]


def overview_page() -> None:
    """overview.htm. The line template's lines: the licence table's start,
    row and end, the line without licences, a trend's section, one chart,
    and a note."""
    cards = []
    for key, text, href, problem in OVERVIEW_CARDS:
        mark = f' class="{{<Mark_{key}>}}"' if problem else ""
        cards.append(f'<li{mark}><a href="{href}"><b>{{<Count_{key}>}}</b> {text}</a></li>')
    write("sh_overview.txt", [
        *head("Overview", "../", style=with_rules(STYLE, OVERVIEW_RULES)),
        *nav("../", "overview.htm", user_summaries=True),
        '<main id="main">',
        '<h1><img src="../images/logo_s.gif" width="16" height="16" alt="">The fleet at a glance</h1>',
        '<p id="stale" class="stale" role="alert" data-hours="{<StaleHours>}" hidden>This page is older than'
        ' {<StaleHours>} hours: the conversion has not run since it was made. Look at the scheduled run and'
        ' its log.</p>',
        '<p class="intro" id="made">{<Sign>}</p>',
        '<p class="intro">A computer reports when its record date is at most {<StaleDays>} days old.'
        ' Each count leads to its list.</p>',
        '<ul class="cards">',
        *cards,
        '</ul>',
        '<h2 class="sec">Licences</h2>',
        '{<Licenses>}',
        '<p>Every licence with the computers that use it: <a href="licenses.csv">licenses.csv</a>.</p>',
        '<h2 class="sec">Trends</h2>',
        '{<Trends>}',
        '</main>',
        '<footer class="foot">Varno WWW site &middot; <a href="../index.htm">index</a></footer>',
        *STALE_SCRIPT,
        '</body>',
        '</html>',
    ])
    write("sh_overview_l.txt", [
        '<div class="scroll"><table class="list"><tr><th scope="col">Licence</th><th scope="col">Owned</th>'
        '<th scope="col">Installed</th><th scope="col">Over</th>'
        '<th scope="col">Computers of a licence over its seats</th></tr>',
        '<tr{<Mark>}><td>{<F1>}</td><td>{<F2>}</td><td>{<F3>}</td><td>{<F4>}</td><td class="who">{<F5>}</td></tr>',
        '</table></div>',
        '<p class="hint">No licences: list them in [LICENSES] of the settings, a line PATTERN=SEATS each.</p>',
        '<section class="trend" aria-labelledby="{<Id>}"><h3 id="{<Id>}">{<Title>}</h3>'
        '<div class="charts">{<Charts>}</div></section>',
        # The numbers go inside the caption: a figure's caption is its first
        # or last child.
        '<figure>{<Svg>}<figcaption>{<Caption>}{<Legend>}<details{<Open>}>'
        '<summary>The numbers</summary><div class="scroll">{<Table>}</div></details></figcaption></figure>',
        '<p class="hint">{<Note>}</p>',
    ])


# ------------------------------------------------------------------- index page

INDEX_ENTRIES = [
    ("At a glance", [
        ("overview.htm", "default", "Overview",
         "headline counts, licences and the fleet's trends; warns when the site has gone stale"),
    ]),
    ("Computers sorted by", [
        ("sort1.htm", "m_computer", "Computer name", "every computer with its address, user and date"),
        ("sort2.htm", "m_user", "User login", "who works where; users of several computers are grouped"),
        ("sort3.htm", "m_date", "Record date", "newest reports first"),
        ("sort4.htm", "m_ip", "IP address", "in address order; shared addresses stand out"),
        ("sort5.htm", "m_mac", "MAC address", "network adapters, duplicates grouped"),
    ]),
    ("Summaries", [
        ("svod6.htm", "m_date", "Record dates", "computers grouped by report date"),
        None,  # the software summary, with its size (see INDEX_LINES)
        ("svod8.htm", "cpu", "Processors", "processor, memory, disks, board and serial number"),
        ("svod9.htm", "memory", "Memory", "computers by memory size class"),
        ("svod10.htm", "m_ip", "IP subnets", "computers by the named address ranges"),
    ]),
    ("User summaries", "user"),  # the ones the settings define
    ("Software and search", [
        ("soft.htm", "windows_soft", "Software catalog", "every program title once, with a page of its computers"),
        ("search.htm", "m_computer", "Search", "computers, users, addresses, inventory numbers and titles"),
    ]),
    ("Health and exports", [
        ("health.htm", "smart_", "Health", "reports skipped, computers gone quiet, failing disks, full drives"),
        ("changes.htm", "m_date", "Changes", "what changed on each computer: software, memory, disks, addresses"),
        ("computers.xlsx", "default", "computers.xlsx", "every computer, one row each, for a spreadsheet"),
        ("software.xlsx", "windows_soft", "software.xlsx", "every program title of every computer, for a spreadsheet"),
        ("computers.csv", "default", "computers.csv", "every computer, one row each, for scripts"),
        ("software.csv", "windows_soft", "software.csv", "every program title of every computer, for scripts"),
        ("computers.json", "default", "computers.json", "every computer with its addresses, software and findings"),
        ("licenses.csv", "windows_soft", "licenses.csv", "every licence with its seats and the computers that use it"),
    ]),
]


def index_row(href: str, image: str, text: str, hint: str) -> str:
    return (f'<tr><td class="k"><img src="../images/{image}.gif" width="16" height="16" alt="">'
            f' <a href="{href}">{text}</a></td><td class="hint">{hint}</td></tr>')


# sh_index_l.txt: a user summary the settings define, the line that says
# there is none, the software summary with its size, and the software
# summary too large for a browser.
INDEX_LINES = [
    index_row("{<Page>}", "default", "{<Title>}", "{<Hint>}"),
    '<tr><td class="hint">The settings define no user summary (see [USER_SORTS]).</td></tr>',
    index_row("svod7.htm", "windows_soft", "Installed software", "each program title and its computers, on one"
              " page of {<Size>}"),
    '<tr><td class="k"><img src="../images/windows_soft.gif" width="16" height="16" alt=""> Installed software'
    ' (svod7.htm)</td><td class="hint">{<Size>}, too large for a browser: its rows are in'
    ' <a href="software.xlsx">software.xlsx</a> and <a href="software.csv">software.csv</a></td></tr>',
]


def index_page() -> None:
    """sh_index.txt: the converter makes configs/index.htm of it with the
    list pages. The output root's index.htm leads there."""
    lines = [*head("Computer inventory", "../"), *nav("../", "index.htm", user_summaries=True), '<main id="main">',
             '<p><img src="../images/logo.gif" width="96" height="32" alt="Varno WWW"></p>',
             '<h1>Computer inventory</h1>',
             '<p class="intro">One page per computer, made from the inventory reports of the network.'
             ' Choose a list to start from.</p>']
    for title, entries in INDEX_ENTRIES:
        anchor = ' id="user"' if entries == "user" else ""
        lines += [f'<h2 class="band"{anchor}>{title}</h2>', '<table class="list pages">']
        if entries == "user":
            lines.append("{<UserSummaryRows>}")
        else:
            for entry in entries:
                lines.append("{<SoftwareSummaryRow>}" if entry is None else index_row(*entry))
        lines.append('</table>')
    lines += ['</main>',
              '<footer class="foot">The pages are rebuilt by the converter whenever a report changes. {<Sign>}</footer>',
              '</body>', '</html>']
    write("sh_index.txt", lines)
    write("sh_index_l.txt", INDEX_LINES)
    # The output root's page: the index is the converter's, in configs/.
    root = [DOCTYPE, f'<html lang="{LANG}">', "<head>", *META,
            '<meta http-equiv="refresh" content="0; url=configs/index.htm">',
            "<title>Computer inventory</title>", '<link rel="icon" href="favicon.ico">',
            *style_for(("body", "a", "#main", "h1")).splitlines(), "</head>", '<body id="top">',
            '<main id="main">', '<h1>Computer inventory</h1>',
            '<p>The index of the site is <a href="configs/index.htm">configs/index.htm</a>, made by the converter'
            ' with the pages.</p>', '</main>', '</body>', '</html>']
    INDEX.parent.mkdir(parents=True, exist_ok=True)
    write(INDEX.name, root, INDEX.parent)


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    computer_page()
    sort_pages()
    summary_pages()
    health_page()
    changes_page()
    overview_page()
    software_pages()
    index_page()
    print(f"templates written to {OUT}, index page to {INDEX}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
