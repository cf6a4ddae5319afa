"""catalog_browser.py CHROMIUM SITE TITLE: the software catalog, the filter
box and the search page in headless Chromium, opened from the file system.

- the catalog opens and links every title; the title TITLE (UTF-8) leads to
  its own page, headed by the title exactly as written;
- "?q=" on a sort page, the catalog and the search page shows the matching
  rows only (letter case ignored, Cyrillic as well as Latin), and not none.

Prints one FAIL line per fault; exit 1 when there was one.
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser_pages import Browser, BrowserError  # noqa: E402

# The texts of the data rows of the page's lists, and whether each is shown.
ROWS = """JSON.stringify(Array.from(document.querySelectorAll(
    "#main table.list tr, #main table.sv tr")).filter(r => r.querySelector("td") && !r.classList.contains("gf"))
  .map(r => [r.innerText, r.getClientRects().length > 0]))"""
RESULTS = """JSON.stringify(Array.from(document.querySelectorAll("#results li a"))
  .map(a => [a.textContent, a.href]))"""


def check_filter(browser, page, query, faults):
    """page?q=query shows exactly the rows that hold the query, some but not all."""
    url = page.as_uri() + "?q=" + query
    error = browser.load(url)
    if error:
        faults.append(f"{url} does not load: {error}")
        return
    rows = json.loads(browser.evaluate(ROWS))
    wanted = [text for text, _ in rows if query.lower() in text.lower()]
    shown = [text for text, visible in rows if visible]
    if not wanted or len(wanted) == len(rows):
        faults.append(f"{url}: a poor query, {len(wanted)} of {len(rows)} rows hold it")
    # A row of a group whose heading holds the query shows too, so every
    # wanted row must show and every shown row must belong to the query's
    # groups: on these pages no group heading holds it.
    if sorted(shown) != sorted(wanted):
        faults.append(f"{url}: shows {len(shown)} rows, {len(wanted)} hold the query: "
                      f"{[t for t in shown if t not in wanted][:3]} {[t for t in wanted if t not in shown][:3]}")
    if query.lower() not in browser.evaluate('document.getElementById("filter").value').lower():
        faults.append(f"{url}: the filter box does not show the query")


def check_search(browser, configs, query, faults):
    url = (configs / "search.htm").as_uri() + "?q=" + query
    error = browser.load(url)
    if error:
        faults.append(f"{url} does not load: {error}")
        return
    results = json.loads(browser.evaluate(RESULTS))
    if not results:
        faults.append(f"{url}: nothing found")
    for text, href in results:
        if query.lower() not in text.lower():
            faults.append(f"{url}: found {text!r}, which does not hold the query")
        elif browser.load(href):
            faults.append(f"{url}: the result {text!r} leads to {href}, which does not load")


def check_catalog(browser, configs, title, faults):
    catalog = (configs / "soft.htm").as_uri()
    error = browser.load(catalog)
    if error:
        faults.append(f"{catalog} does not load: {error}")
        return
    links = json.loads(browser.evaluate(
        'JSON.stringify(Array.from(document.querySelectorAll("#main table.list a")).map(a => [a.textContent, a.href]))'))
    hrefs = {text: href for text, href in links}
    if title not in hrefs:
        faults.append(f"{catalog}: no link for the title {title!r}")
        return
    if len(set(hrefs.values())) != len(links):
        faults.append(f"{catalog}: two titles share a page")
    error = browser.load(hrefs[title])
    heading = None if error else browser.evaluate('document.querySelector("h1").innerText')
    if heading != title:
        faults.append(f"the page of {title!r} ({hrefs[title]}) shows {heading!r} ({error or 'loaded'})")


def main(chromium, site, title):
    configs = Path(site).resolve() / "www" / "configs"
    faults = []
    browser = Browser(chromium)
    try:
        browser.open_tab()
        check_catalog(browser, configs, title, faults)
        # The demo's computer names are Cyrillic capitals ("БУХ-02"), its users Latin.
        check_filter(browser, configs / "sort1.htm", "\u0431\u0443\u0445", faults)
        check_filter(browser, configs / "sort2.htm", "PETROV", faults)
        check_filter(browser, configs / "soft.htm", "zip", faults)
        check_search(browser, configs, "\u0431\u0443\u0425", faults)
        check_search(browser, configs, "office", faults)
        check_search(browser, configs, "buh-0", faults)  # report file names: BUH-01 is "БУХ-01" inside
    except BrowserError as why:
        faults.append(f"browser: {why}")
    finally:
        browser.close()
    for fault in faults:
        print(f"FAIL: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
