#!/usr/bin/env bash
# Hostile report files through the real program: markup, quotes, "|" and
# control bytes in every value a page shows and in file names; a 100 MB
# report; 100,000 keys in one section; 10,000 software titles on one
# computer; thousands of repeated sections. No page may carry markup that its
# templates did not put there, no run may fail, and no case may cost more
# than about linear time: each large case also runs at a tenth of its size,
# and the full size may take at most 20 times as long (a sanity bound, not a
# speed target; those live in bench/). The default run takes each large
# case at a fifth of the sizes above (20,000 keys, 2,000 titles, 1,000
# repeated sections, a 20 MB report), the soak form at full size:
# soak: HOSTILE_DIVISOR=1
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
command -v python3 >/dev/null || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

GEN="$WORK/gen.py"
CHECK="$WORK/check.py"

# ---- report writer ----------------------------------------------------------------
cat >"$GEN" <<'PY'
"""Writes hostile reports: gen.py KIND N FOLDER."""
import sys
from pathlib import Path

kind, n, out = sys.argv[1], int(sys.argv[2]), Path(sys.argv[3])

# Every way a value could try to become markup or break out of an attribute.
EVIL = ['<script>alert(1)</script>', '"><img src=x onerror=alert(2)>', "' onmouseover='alert(3)",
        'a|b|<i>c</i>', 'tab\there', 'nul\x00byte', 'ctl\x01\x1b[31m\x7f', '&lt;entity&gt;&amp;',
        '{<aTitle>}{<Sign>}{<F1>}', 'javascript:alert(4)', '\\\\evil\\share', 'x\x0bvt\x0cff']


def evil(i):
    return EVIL[i % len(EVIL)] + ' ' + EVIL[(i + 5) % len(EVIL)]


def info(name, i=0, mac='00E04C3A1F20'):
    return [
        '[Info]', 'Computer_Name=' + name, 'InventoryNumber=' + evil(i), 'Param_1=' + evil(i + 1),
        'Param_2=' + evil(i + 2), 'Record_Date=1.2.<b>2003', 'System=Windows XP ' + evil(i + 3),
        'Current_User_Name=' + evil(i + 4), 'User_Rights=ADMIN ' + evil(i + 5),
        'IP_Addr=192.168.0.1' + evil(i + 6), 'MAC_Addr=' + mac, 'MAC_Addr1=' + evil(i + 7),
    ]


def computer(i=0):
    return ['[Computer]', 'BIOS=Award ' + evil(i), 'Memory_in_Mb=512 ' + evil(i + 1), 'Total_HDD_in_Mb=x',
            'CPU_Freq_in_MHz=2x', 'CPU=2x ' + evil(i + 2), 'CPU.BrandName=' + evil(i + 3),
            'CPU.' + evil(i + 4) + '=' + evil(i + 5), 'Drive_C=' + evil(i + 6), 'Drive_' + evil(i) + '=' + evil(i + 7)]


def hardware(i=0):
    return ['[Hardware]', 'Board Product=' + evil(i), 'System vendor=' + evil(i + 1), 'Board vendor=' + evil(i + 2),
            'System ser.N=' + evil(i + 3), evil(i + 4) + '=' + evil(i + 5), 'PORT1 ' + evil(i) + '=' + evil(i + 6)]


def rest(i=0):
    lines = ['[Current_Config]'] + ['Device_%d=%s %s' % (k, t, evil(i + k)) for k, t in
                                    enumerate(['CDROM', 'DISPLAY', 'HDD', 'MONITOR', 'NET', 'hdd'])]
    lines += ['[Windows_Devices]', 'Device_0=Printer \\\\' + evil(i), 'Device_1=Printer IP_' + evil(i + 1),
              'Device_2=' + evil(i + 2)]
    lines += ['[Windows_Soft]'] + ['Win_Soft_%d=%s' % (k, evil(i + k)) for k in range(4)]
    lines += ['[Windows_StartUp]', 'Run0=' + evil(i), 'Run1=' + evil(i + 1)]
    lines += ['[Internet]', 'Start Page=' + evil(i), 'Proxy=' + evil(i + 1)]
    lines += ['[Config_changes]', evil(i) + '=' + evil(i + 1), 'x=' + evil(i + 2)]
    lines += ['[S.M.A.R.T.]', 'HDD0_Info=' + evil(i), 'HDD0_5=<V>' + evil(i + 1), 'HDD0_9=<V>100 <W>100 <T>0 <R>0',
              'HDD0_194=<V>38 <W>52 <T>0 <R>' + evil(i + 2), 'HDD1_Info=' + evil(i + 3), 'HDD1_1=' + evil(i + 4)]
    return lines


def write(name, lines, mode='w'):
    with open(out / name, mode, encoding='latin-1', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


def report(name, i):
    return info(name, i) + computer(i) + hardware(i) + rest(i)


if kind == 'markup':
    names = ['a<b>"c|d&e', 'javascript:alert(1)', '\\\\evil\\x', "x' onmouseover='y", 'tab\there',
             'new\nline', '{<Sign>}', 'pc.htm?x#y', '100%', ' lead', 'trail ', '=eq', ';semi']
    for i, name in enumerate(names):
        write(name, report(evil(i), i))
elif kind == 'keys':  # n keys in one value-list section and n in one line-list section
    lines = info('KEYS') + ['[Windows_StartUp]'] + ['Run%d=program %d %s' % (k, (k * 7919) % n, evil(k))
                                                    for k in range(n)]
    lines += ['[Hardware]'] + ['Key%d %s=value %d' % (k, evil(k), k) for k in range(n)]
    write('keys', lines)
elif kind == 'soft':  # n distinct software titles on one computer
    write('soft', info('SOFT') + ['[Windows_Soft]'] + ['Win_Soft_%d=Title %d %s' % (k, (k * 7919) % n, evil(k))
                                                        for k in range(n)])
elif kind == 'sections':  # n repetitions of every section
    lines = []
    for k in range(n):
        lines += report('REPEAT%d' % k, k)
    write('sections', lines)
elif kind == 'huge':  # n MB: a few huge values, the bulk in an unshown section
    big = ('x' * 1000 + '|<p>"') * 200
    lines = info('HUGE') + computer() + ['System=' + big] + hardware() + ['Huge value=' + big] + rest()
    lines[lines.index('[Info]') + 1] = 'Computer_Name=HUGE ' + big
    write('huge', lines)
    row = 'Key%d=' + 'y' * 90
    block = '\r\n'.join(row % k for k in range(10000)) + '\r\n'
    with open(out / 'huge', 'a', encoding='latin-1', newline='') as f:
        f.write('[Bulk]\r\n')
        for _ in range(n * 1024 * 1024 // len(block) + 1):
            f.write(block)
PY

# ---- page checker -------------------------------------------------------------------
cat >"$CHECK" <<'PY'
"""check.py PAGE...: every tag and attribute is one the templates use, every
link stays on the site, and the elements the templates open are closed."""
import os
import re
import sys

TAGS = {'html', 'head', 'meta', 'title', 'link', 'style', 'body', 'nav', 'main', 'footer', 'div', 'span',
        'h1', 'h2', 'h3', 'p', 'a', 'img', 'table', 'tr', 'td', 'th', 'b', 'br', 'noscript', 'label', 'input',
        'ul',
        # the overview's cards, sections and charts
        'li', 'section', 'figure', 'figcaption', 'details', 'summary', 'caption', 'svg', 'g', 'path', 'circle',
        'text', 'desc'}
ATTRS = {'lang', 'charset', 'name', 'content', 'rel', 'id', 'class', 'href', 'src', 'width', 'height', 'alt',
         'title', 'bgcolor', 'colspan', 'scope', 'target', 'aria-label', 'aria-current', 'for', 'type',
         'autocomplete', 'aria-live',
         'role', 'hidden', 'open', 'data-hours', 'aria-labelledby', 'aria-hidden', 'viewbox', 'd', 'cx', 'cy', 'r',
         'x', 'y', 'fill', 'text-anchor'}
BALANCED = ['table', 'tr', 'td', 'div', 'a', 'h2', 'h3', 'nav', 'main', 'footer']
TAG = re.compile(rb'<(/?)([A-Za-z0-9!]*)((?:[^>"]|"[^"]*")*)>', re.S)
ATTR = re.compile(rb'\s*([^\s=>]+)(?:=("[^"]*"|[^\s>]*))?')
CREDIT = re.compile(rb'<a href=https?://[^ >]+ target=_new>')
# The site's own scripts, the only script elements a page may carry: files
# of the site, and the overview's banner script exactly as its template has it.
SCRIPT = re.compile(rb'<script src="(?:\.\./)*[a-z-]+\.js" defer></script>')
overview = open(os.environ['OVERVIEW_TEMPLATE'], 'rb').read()
OWN_SCRIPT = overview[overview.index(b'<script>'):overview.index(b'</script>') + len(b'</script>')]


def relative(url):
    if url.startswith(b'//') or b'\\' in url:
        return False
    colon = url.find(b':')
    end = min([p for p in (url.find(b'/'), url.find(b'?'), url.find(b'#')) if p >= 0] or [len(url)])
    return colon < 0 or end < colon


faults = []
for path in sys.argv[1:]:
    page = CREDIT.sub(b'<a>', open(path, 'rb').read())
    page = SCRIPT.sub(b'', page).replace(OWN_SCRIPT, b'')
    page = re.sub(rb'<!DOCTYPE[^>]*>', b'', page)
    page = re.sub(rb'<style[^>]*>.*?</style>', b'', page, flags=re.S)
    page = re.sub(rb'\{<[A-Za-z0-9]+>\}', b'', page)  # tags a page left unfilled
    counts = {}
    pos = 0
    for m in TAG.finditer(page):
        gap = page[pos:m.start()]
        if b'<' in gap or b'>' in gap:
            faults.append('%s: stray markup %r' % (path, gap[max(0, gap.find(b'<')) - 20:][:80]))
        pos = m.end()
        closing, name, attrs = m.group(1), m.group(2).decode('latin-1').lower(), m.group(3)
        if name not in TAGS:
            faults.append('%s: tag %r' % (path, m.group(0)[:80]))
            continue
        counts[name] = counts.get(name, 0) + (-1 if closing else 1)
        for a in ATTR.finditer(attrs):
            key = a.group(1).decode('latin-1').lower()
            if not key.strip():
                continue
            value = (a.group(2) or b'').strip(b'"')
            if key not in ATTRS:
                faults.append('%s: attribute %r in %r' % (path, key, m.group(0)[:120]))
            if key in ('href', 'src') and not relative(value):
                faults.append('%s: link %r' % (path, value[:80]))
    if b'<' in page[pos:] or b'>' in page[pos:]:
        faults.append('%s: stray markup at the end' % path)
    for name in BALANCED:
        if counts.get(name, 0) != 0:
            faults.append('%s: <%s> opened %+d times more than closed' % (path, name, counts[name]))
for f in faults[:20]:
    print(f)
sys.exit(1 if faults else 0)
PY

export OVERVIEW_TEMPLATE="$SRC/data/templates/sh_overview.txt"

SITE=$(cd "$(mktemp -d "$WORK/site.XXXX")" && pwd -P)
make_site "$SITE"
# The huge reports here go past the default size limit on purpose: their
# pages are what is checked.
printf '[LIMITS]\r\nReportSizeMB=256\r\n\r\n' >>"$SITE/varno_w.ini"

# Converts the reports that KIND N writes, everything anew; sets MS_TAKEN
# (processor milliseconds of the run) and checks the run and its pages.
convert() {
  local kind=$1 n=$2 check=${3:-check}
  rm -rf "$SITE/input" "$SITE/www/configs"
  mkdir -p "$SITE/input" "$SITE/www/configs"
  python3 "$GEN" "$kind" "$n" "$SITE/input" || { fail "$kind $n: writing the reports failed"; return; }
  # Processor time, not time on the clock: the run's closing sync waits for
  # whatever else the machine writes.
  local TIMEFORMAT='%3U %3S' user sys
  { time run_site "$SITE" ALLFILES; } 2>"$WORK/time"
  read -r user sys <"$WORK/time"
  MS_TAKEN=$((10#${user/./} + 10#${sys/./}))
  [ "$RC" = 0 ] || fail "$kind $n: the run ended with $RC: ${ERR:0:300}"
  [ "$check" = check ] || return
  python3 "$CHECK" "$SITE"/www/configs/*.htm $(find "$SITE/www/configs/soft" -name '*.htm' 2>/dev/null) || fail "$kind $n: a page carries foreign markup"
}

# ---- markup in every value and in file names ------------------------------------------
convert markup 1
pages=$(find "$SITE/www/configs" -maxdepth 1 -type f -name '*.htm' -printf . | wc -c)
[ "$pages" = 31 ] ||
  fail "markup: $pages pages, expected 13 computer pages, 12 sort and summary pages, health, changes, catalog, search, index and overview"
[ -f "$SITE/www/configs/javascript:alert(1).htm" ] || fail "markup: a report's page is not named after its file"
grep -q 'href="javascript%3Aalert%281%29.htm"' "$SITE/www/configs/sort1.htm" ||
  fail "markup: the sort page does not link the page of javascript:alert(1)"

# ---- size: each case at a tenth and at full size ----------------------------------------
scale() {
  local kind=$1 small=$2 large=$3
  convert "$kind" "$small" nocheck
  local t_small=$MS_TAKEN
  convert "$kind" "$large"
  local t_large=$MS_TAKEN
  local floor=$((t_small > 100 ? t_small : 100))
  echo "$kind: $small in ${t_small} ms, $large in ${t_large} ms of processor time"
  [ "$t_large" -le $((20 * floor)) ] || fail "$kind: $large took ${t_large} ms, more than 20 times the ${t_small} ms of $small"
}
DIVISOR=${HOSTILE_DIVISOR:-5}
scale keys $((10000 / DIVISOR)) $((100000 / DIVISOR))
scale soft $((1000 / DIVISOR)) $((10000 / DIVISOR))
scale sections $((500 / DIVISOR)) $((5000 / DIVISOR))
scale huge $((10 / DIVISOR)) $((100 / DIVISOR))

exit $FAILED
