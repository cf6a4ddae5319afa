#!/usr/bin/env bash
# Random sequences of edits (reports, settings, templates, command words)
# over a generated site: before each run `--check --all` foretells what the
# run will write; the run writes no file it did not foretell and every
# computer page it did; and after each run the site equals a fresh ALLFILES
# run over the same reports, settings, templates and history (time stamps
# masked). VARNO_SEQUENCES sets how many sequences (default 10; the soak
# runs take 50), VARNO_SEQUENCE_REPORTS how many reports (default 300).
# soak: VARNO_SEQUENCES=50
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing: the sequences are not run"; exit 77; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

SITE="$WORK/site"
make_site "$SITE"
make_reports "$SITE" "${VARNO_SEQUENCE_REPORTS:-300}" 11
run_site "$SITE"
[ "$RC" = 0 ] || { echo "FAIL: first run: exit $RC: $ERR"; exit 1; }

python3 - "$SITE" "$SRC" "${VARNO_SEQUENCES:-10}" <<'PY'
import hashlib, os, random, re, shutil, subprocess, sys, time
site, src, sequences = sys.argv[1], sys.argv[2], int(sys.argv[3])
configs = os.path.join(site, "www", "configs")
inp = os.path.join(site, "input")
rng = random.Random(int(os.environ.get("VARNO_SEQUENCE_SEED", "20261216")))
failures = []

def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)

def run(words, where=site):
    return subprocess.run(["./varno_w", *words], cwd=where, stdin=subprocess.DEVNULL,
                          capture_output=True, env={**os.environ, "LC_ALL": "C"})

def files(root):
    out = {}
    for folder, _, names in os.walk(root):
        for n in names:
            if n.startswith("."):
                continue
            p = os.path.join(folder, n)
            st = os.stat(p)
            out[os.path.relpath(p, root)] = (st.st_mtime_ns, st.st_size, st.st_ino)
    return out

credit = re.compile(rb"Created [^<]* by <a ")
def digest(root):
    return {name: hashlib.md5(credit.sub(b"Created - by <a ", open(os.path.join(root, name), "rb").read())).hexdigest()
            for name in files(root)}

GROUP_FILES = {
    "the sort and summary pages": lambda n: re.fullmatch(r"(sort\d|svod(6|8|9|10)|usvod\d)\.htm", n),
    "the software summary (svod7.htm)": lambda n: n == "svod7.htm",
    "the health page": lambda n: n == "health.htm",
    "the changes page": lambda n: n == "changes.htm",
    "the software catalog and its title pages": lambda n: n == "soft.htm" or n.startswith("soft/"),
    "the search page and its index": lambda n: n in ("search.htm", "search-index.js"),
    "the exports of the computers (computers.csv, .json, .xlsx)": lambda n: n.startswith("computers."),
    "the exports of the software (software.csv, .xlsx)": lambda n: n.startswith("software."),
    "the site's index (index.htm)": lambda n: n == "index.htm",
    "the overview and the licence export (overview.htm, licenses.csv)": lambda n: n in ("overview.htm", "licenses.csv"),
}

def foretold(words):
    out = run(["--check", "--all", *words])
    text = out.stdout.decode("latin-1")
    if out.returncode != 0:
        fail("--check ended with %d: %s %s" % (out.returncode, text, out.stderr.decode("latin-1")))
    pages, groups, removed, section = set(), [], set(), None
    for line in text.splitlines():
        body = line[18:] if len(line) > 18 else ""
        m = re.match(r"  remove the page of (.*): its report file is gone$", line)
        if m:
            removed.add(m.group(1) + ".htm")
            continue
        if body.startswith("convert "):
            section = "convert"
        elif body.startswith("rebuild "):
            section = None
            groups.append(body[len("rebuild "):].split(":")[0])
        elif body.startswith("  ") and section == "convert":
            pages.add(body[2:] + ".htm")
        elif body:
            section = None
    return pages, groups, removed, text

def edit_report():
    names = sorted(os.listdir(inp))
    kind = rng.choice(["touch", "user", "memory", "software", "new", "delete", "stray"])
    if kind == "new" or not names:
        base = os.path.join(inp, rng.choice(names))
        name = "NEW-%05d" % rng.randrange(100000)
        data = open(base, "rb").read()
        data = re.sub(rb"Computer_Name=[^\r\n]*", b"Computer_Name=" + name.encode(), data)
        data = re.sub(rb"MAC_Addr=[^\r\n]*", b"MAC_Addr=00E0%08X" % rng.randrange(1 << 32), data)
        open(os.path.join(inp, name), "wb").write(data)
        return
    if kind == "stray":
        stray = os.path.join(inp, "notes")
        if os.path.exists(stray):
            os.remove(stray)
        else:
            open(stray, "w").write("not a report\n")
        return
    victim = os.path.join(inp, rng.choice(names))
    if kind == "delete" and len(names) > 5:
        os.remove(victim)
        return
    data = open(victim, "rb").read()
    if kind == "user":
        data = re.sub(rb"Current_User_Name=[^\r\n]*", b"Current_User_Name=user%d" % rng.randrange(1000), data)
    elif kind == "memory":
        data = re.sub(rb"Memory_in_Mb=[^\r\n]*", b"Memory_in_Mb=%d" % rng.choice([256, 512, 1024, 4096]), data)
    elif kind == "software":
        data = data.replace(b"[Windows_Soft]\r\n", b"[Windows_Soft]\r\nWin_Soft_0=Program %d\r\n" % rng.randrange(50), 1)
    open(victim, "wb").write(data)
    st = os.stat(victim)
    os.utime(victim, ns=(st.st_atime_ns, st.st_mtime_ns + 1000000))

def set_key(section, key, value):
    path = os.path.join(site, "varno_w.ini")
    text = open(path, "rb").read().decode("latin-1")
    pattern = re.compile(r"^%s=.*$" % re.escape(key), re.M)
    if pattern.search(text):
        text = pattern.sub("%s=%s\r" % (key, value), text, count=1)
    else:
        text += "\r\n[%s]\r\n%s=%s\r\n" % (section, key, value)
    open(path, "wb").write(text.encode("latin-1"))

def edit_settings():
    kind = rng.choice(["colour", "ram", "stale", "summary", "subnet", "licence", "watch", "delimiter"])
    if kind == "colour":
        set_key("COLORS", "matraz_1", "%06X" % rng.randrange(1 << 24))
    elif kind == "ram":
        set_key("PERFOMANCE", "RAMgood", str(rng.choice([600, 700, 900])))
    elif kind == "stale":
        set_key("HEALTH", "StaleDays", str(rng.choice([30, 365, 10000])))
    elif kind == "summary":
        set_key("SOFTWARE", "SummaryPage", str(rng.choice([0, 1])))
    elif kind == "licence":
        set_key("LICENSES", "*Office*", str(rng.choice([1, 5, 100])))
    elif kind == "watch":
        set_key("WATCH", "Forbidden", rng.choice(["Program 1*", "*Firefox*;Program 2*", ""]))
    elif kind == "delimiter":
        set_key("EXPORTS", "Delimiter", rng.choice([",", ";"]))
    else:
        set_key("IP_SUBNETS", "10.%d.0.1-10.%d.255.254" % (rng.randrange(256), rng.randrange(256)), "Net %d" % rng.randrange(9))

TEMPLATES = ["sh_end.txt", "sh_start.txt", "sh_sort_l.txt", "sh_svod8.txt", "sh_svod7.txt", "sh_health.txt",
             "sh_soft.txt", "sh_search.txt", "sh_changes.txt", "sh_Usvod1.txt", "sh_overview.txt"]
def edit_template():
    path = os.path.join(site, "templates", rng.choice(TEMPLATES))
    with open(path, "ab") as f:
        f.write(b"<!-- edit %d -->\r\n" % rng.randrange(1 << 30))

def check_run(words):
    pages, groups, removed, text = foretold(words)
    before = files(configs)
    out = run(words)
    if out.returncode != 0:
        fail("run %s ended with %d: %s" % (words, out.returncode, out.stderr.decode("latin-1")))
        return
    after = files(configs)
    written = {n for n in after if before.get(n) != after[n]}
    gone = {n for n in before if n not in after}
    unknown = [g for g in groups if g not in GROUP_FILES]
    if unknown:
        fail("groups the test does not know: %s" % unknown)
    allowed = lambda n: n in pages or any(GROUP_FILES[g](n) for g in groups if g in GROUP_FILES)
    unforetold = sorted(n for n in written if not allowed(n))
    if unforetold:
        fail("written but not foretold: %s\n%s" % (unforetold[:10], text))
    missed = sorted(p for p in pages if p not in written)
    if missed:
        fail("foretold but not written: %s" % missed[:10])
    wrongly_gone = sorted(n for n in gone if n not in removed and not (n == "svod7.htm" and "the software summary (svod7.htm)" in groups)
                          and not n.startswith("soft/"))
    if wrongly_gone:
        fail("removed but not foretold: %s" % wrongly_gone[:10])

def same_as_fresh(step):
    fresh = os.path.join(os.path.dirname(site), "fresh")
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(os.path.join(fresh, "www"))
    for part in ("templates", "varno_BASE"):
        shutil.copytree(os.path.join(site, part), os.path.join(fresh, part))
    shutil.copytree(inp, os.path.join(fresh, "input"), copy_function=shutil.copy2)
    shutil.copytree(os.path.join(site, "www"), os.path.join(fresh, "www"), dirs_exist_ok=True,
                    ignore=lambda d, names: [n for n in names if d.endswith("www") and n == "configs"])
    os.makedirs(os.path.join(fresh, "www", "configs"))
    for f in ("varno_w", "varno_w.db"):
        shutil.copy2(os.path.join(site, f), os.path.join(fresh, f))
    # The settings name the site's folders; the fresh site's are its own.
    ini = open(os.path.join(site, "varno_w.ini"), "rb").read()
    open(os.path.join(fresh, "varno_w.ini"), "wb").write(ini.replace(site.encode(), fresh.encode()))
    out = run(["ALLFILES"], fresh)
    if out.returncode != 0:
        fail("fresh run ended with %d" % out.returncode)
        return
    kept, made = digest(configs), digest(os.path.join(fresh, "www", "configs"))
    differ = sorted(n for n in set(kept) | set(made) if kept.get(n) != made.get(n) and n != "notes.htm")
    if differ:
        fail("step %d: the site differs from a fresh ALLFILES run: %s" % (step, differ[:10]))

for step in range(sequences):
    for _ in range(rng.randint(1, 3)):
        rng.choice([edit_report, edit_report, edit_report, edit_settings, edit_template])()
    words = rng.choice([[], [], [], ["NOSOFT"], ["ALLFILES"]])
    check_run(words)
    if words == ["NOSOFT"]:
        check_run([])  # NOSOFT leaves the software outputs behind on purpose
    same_as_fresh(step)
    time.sleep(0.01)
print("%d sequences, %d failures" % (sequences, len(failures)))
sys.exit(1 if failures else 0)
PY
status=$?
[ "$status" = 0 ] && echo "plan sequences test passed"
exit "$status"
