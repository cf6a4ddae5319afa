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
Template lines are kept short: the converter keeps at most 555 characters
behind a replaced tag.

It also writes the site's index page, data/www/index.htm, which lies in the
output root and leads to every sort and summary page.

Usage: make_templates.py [templates folder [index page]]
"""
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent / "data"
OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else DATA / "templates"
INDEX = Path(sys.argv[2]) if len(sys.argv) > 2 else DATA / "www" / "index.htm"

DOCTYPE = ('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" '
           '"http://www.w3.org/TR/html4/loose.dtd">')
META = '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">'

STYLE = """\
<style type="text/css">
body{margin:0;background:#eef1f5;color:#1d2733;font:13px/1.45 Verdana,Tahoma,Arial,sans-serif}
a{color:#1a4f8b;text-decoration:none}
a:hover{color:#b8321f;text-decoration:underline}
img{border:0;vertical-align:middle}
#nav{background:#22384f;padding:5px 10px;border-bottom:3px solid #e0a526;line-height:2}
#nav a{color:#e4ecf4;padding:2px 6px;white-space:nowrap}
#nav a:hover,#nav a.cur{background:#e0a526;color:#22384f;text-decoration:none}
#nav span{color:#8fa6bd;margin:0 2px 0 12px;font-size:11px;text-transform:uppercase}
.m_computer #nav a.n1,.m_user #nav a.n2,.m_date #nav a.n3,.m_ip #nav a.n4,.m_mac #nav a.n5{background:#e0a526;color:#22384f}
th span.cx{display:none}
.m_computer th span.c1,.m_user th span.c2,.m_date th span.c2,.m_ip th span.c2,.m_mac th span.c3{display:inline}
#main{padding:8px 16px 16px}
h1{font-size:19px;margin:6px 0 10px;color:#22384f}
h1 img{margin-right:6px}
p.intro{margin:0 0 10px;color:#4a5a6a}
p.total{margin:10px 0 0;font-weight:bold;color:#22384f}
table{border-collapse:collapse}
table.head{background:#fff;width:100%;margin:0 0 10px}
table.head th{text-align:left;vertical-align:top;background:#dde5ee;color:#3a4b5c;font-weight:normal;padding:3px 8px;border:1px solid #c5d0dc;white-space:nowrap;width:11em}
table.head td{padding:3px 8px;border:1px solid #c5d0dc;vertical-align:top}
table.perf td{text-align:center;font-weight:bold;width:12%}
td.score{white-space:nowrap}
.block{background:#fff;border:1px solid #c5d0dc;margin:0 0 10px}
.block h2{font-size:14px;margin:0;padding:4px 8px;background:#2f4a66;color:#fff}
h3.grp{font-size:12px;margin:6px 6px 2px;color:#22384f}
h3.grp img{margin-right:6px}
table.rows{width:100%;margin:0 0 4px}
table.rows td{padding:2px 8px 2px 30px;border-bottom:1px solid #e3e8ee}
#Disabl td{color:#999;font-style:italic;text-decoration:line-through}
.up{text-align:right;font-size:11px;padding:2px 8px}
table.list{width:100%;background:#fff;border:1px solid #c5d0dc}
table.list th{text-align:left;background:#2f4a66;color:#fff;font-weight:normal;padding:4px 8px}
table.list td{padding:3px 8px;border-bottom:1px solid #e3e8ee;vertical-align:top}
table.list td.hint{color:#6b7886;font-size:11px}
tr.gh td{background:#dde5ee;color:#22384f;font-weight:bold;border-top:2px solid #9fb2c6}
tr.gi td.k{padding-left:24px}
tr.gf td{height:4px;padding:0;background:#dde5ee}
.gnum{color:#7d8fa2;font-weight:normal}
.cnt{color:#b06f00;font-weight:normal}
div.grp{background:#fff;border:1px solid #c5d0dc;margin:0 0 10px}
div.grp h3{font-size:13px;margin:0;padding:4px 8px;background:#dde5ee;color:#22384f}
table.sv{width:100%}
table.sv th{text-align:left;font-weight:normal;color:#3a4b5c;padding:2px 8px;border-bottom:1px solid #c5d0dc;font-size:11px}
table.sv td{padding:2px 8px;vertical-align:top}
table.sv tr.gf td{height:auto;padding:3px 8px;font-size:11px;color:#6b7886;background:#f6f8fa}
.foot{font-size:11px;color:#6b7886;border-top:1px solid #c5d0dc;padding:6px 16px;background:#f6f8fa}
</style>"""

# (href, text, css class) of every page the site has.
PAGES = [
    ("sort1.htm", "Name", "n1"), ("sort2.htm", "User", "n2"),
    ("sort3.htm", "Date", "n3"), ("sort4.htm", "IP", "n4"),
    ("sort5.htm", "MAC", "n5"),
    ("svod6.htm", "Record dates", "n6"), ("svod7.htm", "Software", "n7"),
    ("svod8.htm", "Processors", "n8"), ("svod9.htm", "Memory", "n9"),
    ("svod10.htm", "Subnets", "n10"),
    ("usvod1.htm", "Printers", "n11"), ("usvod2.htm", "Systems", "n12"),
]
GROUPS = [("Sorted by", PAGES[0:5]), ("Summaries", PAGES[5:10]), ("User summaries", PAGES[10:12])]


def nav(current: str = "") -> list:
    lines = ['<div id="nav">',
             '<a href="../index.htm"><img src="../images/logo_s.gif" width="16" height="16" alt=""> Index</a>']
    for title, pages in GROUPS:
        links = []
        for href, text, cls in pages:
            mark = cls + " cur" if href == current else cls
            links.append(f'<a href="{href}" class="{mark}">{text}</a>')
        lines.append(f"<span>{title}</span> " + " ".join(links))
    lines.append("</div>")
    return lines


def head(title: str, body_class: str = "") -> list:
    body = f'<body id="top" class="{body_class}">' if body_class else '<body id="top">'
    return [DOCTYPE, "<html>", "<head>", META, f"<title>{title}</title>",
            *STYLE.splitlines(), "</head>", body]


def write(name: str, lines: list, folder: Path = None) -> None:
    data = ("\r\n".join(lines) + "\r\n").encode("cp1251")
    (folder or OUT).joinpath(name).write_bytes(data)


# ---------------------------------------------------------------- computer page

def computer_page() -> None:
    write("sh_start.txt", [
        *head("{<aTitle>}"),
        *nav(),
        '<div id="main">',
        '<h1><img src="../images/m_computer.gif" width="16" height="16" alt="">{<aTitle>}</h1>',
        '<table class="head" summary="Identity">',
        '<tr><th>Inventory number</th><td>{<aInvN>}</td>'
        '<th>Record date</th><td>{<aDate>}</td></tr>',
        '<tr><th>Computer name</th><td><b>{<aCompName>}</b></td>'
        '<th>IP address</th><td>{<aIP>}</td></tr>',
        '<tr><th>User</th><td bgcolor="#{<aRights>}">{<aUser>}</td>'
        '<th>MAC address</th><td>{<mMAC>}</td></tr>',
        '<tr><th>Operating system</th><td colspan="3">{<aOS>}</td></tr>',
        '<tr><th>Notes</th><td colspan="3">{<aInfo>}</td></tr>',
        '</table>',
        '<table class="head perf" summary="Performance">',
        '<tr><th>Processor clock</th><td bgcolor="#{<CPUcolor>}">{<aCPUfreq>} MHz</td>',
        '<th>Memory</th><td bgcolor="#{<MEMcolor>}">{<aMemory>} MB</td>',
        '<th>Disks total</th><td bgcolor="#{<HDDcolor>}">{<aHDDtotal>} MB</td>',
        '<th>Score</th><td class="score"><img src="../images/score{<ScoreImg>}.gif"'
        ' width="56" height="12" alt="score {<ScoreImg>} of 7"> {<ScoreTxt>}</td></tr>',
        '</table>',
        '<table class="head" summary="Hardware">',
        '<tr><th>Processor</th><td>{<mCPU>}</td></tr>',
        '<tr><th>Motherboard</th><td>{<aMB>}</td></tr>',
        '<tr><th>BIOS</th><td>{<aBIOS>}</td></tr>',
        '<tr><th>Video</th><td>{<mVideo>}</td></tr>',
        '<tr><th>Monitor</th><td>{<mMonitor>}</td></tr>',
        '<tr><th>Hard disks</th><td>{<mHDD>}</td></tr>',
        '<tr><th>CD/DVD drives</th><td>{<mCDROM>}</td></tr>',
        '<tr><th>Network adapters</th><td>{<mNet>}</td></tr>',
        '</table>',
    ])
    # The "{<OnlySort>}" line (tag first, 12 characters, dropped by the
    # converter) appears in report sections only, not in the Drives block.
    write("sh_list.txt", [
        '<div class="block" id="b{<sNumber>}">',
        '<h2>{<SectionName>}</h2>',
        '{<SectionData>}',
        '{<OnlySort>}<div class="up"><a href="#top">top of page</a></div>',
        '</div>',
    ])
    # Each group is a heading and its own table, so both the grouped
    # sequence (0, 1, 2, rows, 4 per group) and the ungrouped one
    # (2, rows, 4) make valid markup.
    write("sh_sublist.txt", [
        '<h3 class="grp" id="g{<sNumber>}">',
        '<img src="../images/{<GroupImg>}" width="16" height="16" alt="">{<GroupName>}</h3>',
        '<table class="rows" summary="">',
        '<tr{<LineAttr>}><td>{<Line>}</td></tr>',
        '</table>',
    ])
    write("sh_end.txt", [
        '</div>',
        '<div class="foot">Report file {<FileName>} &middot; {<Sign>}</div>',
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
        *head("Computers by {<SortName>}", "{<SortImg>}"),
        *nav(),
        '<div id="main">',
        '<h1><img src="../images/{<SortImg>}.gif" width="16" height="16" alt="">Computers by {<SortName>}</h1>',
        '<p class="intro">Computers that share a key are gathered under a numbered heading.</p>',
        '<table class="list" summary="Computers">',
        # The second column holds another text on each page; the body's
        # class (the page's picture key) shows the matching heading.
        '<tr><th>{<SortName>}</th><th><span class="cx c1">IP address</span><span class="cx c2">Computer</span>'
        '<span class="cx c3">Adapter</span></th><th>Details</th></tr>',
        '<tr class="one">{<SortData>}' + entry,
        '</table>',
        '</div>',
        '<div class="foot">Varno WWW site &middot; <a href="../index.htm">index</a></div>',
        '</body>',
        '</html>',
    ])
    write("sh_sort_l.txt", [
        '<tr class="gh" id="g{<sNumber>}">',
        '<td colspan="3"><span class="gnum">#{<sNumber>}</span> {<SortText>}</td>',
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
        *head(title),
        *nav(href),
        '<div id="main">',
        f'<h1><img src="../images/{picture}.gif" width="16" height="16" alt="">{title}</h1>',
        f'<p class="intro">{intro}</p>',
        '{<SortData>}',
        f'<p class="total">{total}: {{<aSum>}}</p>',
        '</div>',
        '<div class="foot">{<Sign>}</div>',
        '</body>',
        '</html>',
    ])
    header = "".join(f"<th>{c}</th>" for c in columns)
    write(stem + "_l.txt", [
        '<div class="grp" id="g{<sNumber>}">',
        f'<h3><span class="gnum">{{<sNumber>}}.</span> {heading} <span class="cnt">({{<aCount>}})</span></h3>',
        '<table class="sv" summary="">',
        f'<tr>{header}</tr>',
        f'<tr{{<LineAttr>}}>{row}</tr>',
        f'<tr class="gf"><td colspan="{len(columns)}">{{<aCount>}} in this group</td></tr></table></div>',
    ])


def summary_pages() -> None:
    for stem, fields in SUMMARIES.items():
        summary(stem, *fields)
    columns, row = USER_SUMMARY_COLUMNS
    for k, (picture, title, intro) in USER_SUMMARIES.items():
        summary(f"sh_Usvod{k}", f"usvod{k}.htm", picture, title, intro, "{<F2>}",
                "Distinct items", columns, row)


# ------------------------------------------------------------------- index page

INDEX_ENTRIES = [
    ("Computers sorted by", [
        ("sort1.htm", "m_computer", "Computer name", "every computer with its address, user and date"),
        ("sort2.htm", "m_user", "User login", "who works where; users of several computers are grouped"),
        ("sort3.htm", "m_date", "Record date", "newest reports first"),
        ("sort4.htm", "m_ip", "IP address", "in address order; shared addresses stand out"),
        ("sort5.htm", "m_mac", "MAC address", "network adapters, duplicates grouped"),
    ]),
    ("Summaries", [
        ("svod6.htm", "m_date", "Record dates", "computers grouped by report date"),
        ("svod7.htm", "windows_soft", "Installed software", "each program title and its computers"),
        ("svod8.htm", "cpu", "Processors", "processor, memory, disks, board and serial number"),
        ("svod9.htm", "memory", "Memory", "computers by memory size class"),
        ("svod10.htm", "m_ip", "IP subnets", "computers by the named address ranges"),
    ]),
    ("User summaries", [
        ("usvod1.htm", "printer", "Printers", "network and local printers of every computer"),
        ("usvod2.htm", "windows_soft", "Operating systems", "computers by Windows version"),
    ]),
]


def index_page() -> None:
    lines = [*head("Computer inventory"), '<div id="nav">',
             '<a href="index.htm" class="cur"><img src="images/logo_s.gif" width="16" height="16" alt="">'
             ' Index</a>']
    for title, pages in GROUPS:
        links = " ".join(f'<a href="configs/{href}" class="{cls}">{text}</a>' for href, text, cls in pages)
        lines.append(f"<span>{title}</span> {links}")
    lines += ['</div>', '<div id="main">',
              '<p><img src="images/logo.gif" width="96" height="32" alt="Varno WWW"></p>',
              '<h1>Computer inventory</h1>',
              '<p class="intro">One page per computer, made from the inventory reports of the network.'
              ' Choose a list to start from.</p>',
              '<table class="list" summary="Pages">']
    for title, entries in INDEX_ENTRIES:
        lines.append(f'<tr><th colspan="2">{title}</th></tr>')
        for href, image, text, hint in entries:
            lines.append(f'<tr><td class="k"><img src="images/{image}.gif" width="16" height="16" alt="">'
                         f' <a href="configs/{href}">{text}</a></td><td class="hint">{hint}</td></tr>')
    lines += ['</table>', '</div>',
              '<div class="foot">The pages are rebuilt by the converter whenever a report changes.</div>',
              '</body>', '</html>']
    INDEX.parent.mkdir(parents=True, exist_ok=True)
    write(INDEX.name, lines, INDEX.parent)


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    computer_page()
    sort_pages()
    summary_pages()
    index_page()
    print(f"templates written to {OUT}, index page to {INDEX}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
