// The filter box of the list pages. Typing hides the rows, and the groups,
// that do not hold the text (letter case ignored, Cyrillic and Latin alike,
// Ё taken as Е);
// a group whose heading holds it shows whole. "?q=" in the address fills the
// box, so a filtered view can be kept as a bookmark. Without scripts the page
// shows everything, as it always did.
(function () {
  "use strict";

  function text(node) {
    return node ? node.textContent.toLowerCase().replace(/\u0451/g, "\u0435") : "";
  }

  function dataRows(rows) {
    return Array.prototype.filter.call(rows, function (row) {
      return !row.querySelector("th") && !row.classList.contains("gf");
    });
  }

  // The units of the page: a group (with its heading, rows and the parts
  // that belong to it) or a row alone.
  function units(main) {
    var list = [];
    Array.prototype.forEach.call(main.querySelectorAll("div.grp"), function (group) {
      list.push({key: text(group.querySelector("h2")), rows: dataRows(group.querySelectorAll("tr")), parts: [group]});
    });
    Array.prototype.forEach.call(main.querySelectorAll("table.list"), function (table) {
      if (table.closest("div.grp")) return;
      var group = null;
      Array.prototype.forEach.call(table.rows, function (row) {
        if (row.querySelector("th")) return;
        if (row.classList.contains("gh")) {
          group = {key: text(row), rows: [], parts: [row]};
          list.push(group);
        } else if (row.classList.contains("gf") && group) {
          group.parts.push(row);
          group = null;
        } else if (row.classList.contains("gi") && group) {
          group.rows.push(row);
        } else {
          list.push({key: "", rows: [row], parts: []});
        }
      });
    });
    list.forEach(function (unit) {
      unit.texts = unit.rows.map(text);
    });
    return list;
  }

  function apply(list, query) {
    var q = query.trim().toLowerCase().replace(/\u0451/g, "\u0435");
    var started = performance.now();
    list.forEach(function (unit) {
      var whole = q === "" || unit.key.indexOf(q) >= 0;
      var any = false;
      unit.rows.forEach(function (row, i) {
        var shown = whole || unit.texts[i].indexOf(q) >= 0;
        row.hidden = !shown;
        any = any || shown;
      });
      unit.parts.forEach(function (part) {
        part.hidden = !any && unit.rows.length > 0;
      });
    });
    // Kept on the page for whoever measures it.
    document.body.setAttribute("data-filter-ms", String(Math.round(performance.now() - started)));
  }

  function setUp() {
    var main = document.getElementById("main");
    if (!main || !main.querySelector("table.list, table.sv")) return;
    var list = units(main);
    var box = document.createElement("p");
    box.className = "filter";
    box.innerHTML = '<label for="filter">Filter</label> <input type="search" id="filter" autocomplete="off">';
    var heading = main.querySelector("h1");
    main.insertBefore(box, heading ? heading.nextSibling : main.firstChild);
    var input = box.querySelector("input");
    input.addEventListener("input", function () {
      apply(list, input.value);
    });
    var q = new URLSearchParams(window.location.search).get("q");
    if (q) {
      input.value = q;
      apply(list, q);
    }
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", setUp);
  else setUp();
})();
