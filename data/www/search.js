// The search page: finds computers, users, IP and MAC addresses, inventory
// numbers and software titles in the index the converter writes beside the
// pages (search-index.js, which calls VarnoSearch.load). Everything is in the
// site: the page works from the file system without a network.
//
// Letter case is ignored, and Ё is taken as Е (the collector writes either).
// A MAC address is found however it is written: 00E04C3A1F20, 00:E0:4C:3A:1F:20,
// 00-e0-4c-3a-1f-20 and 00e0.4c3a.1f20 all find one another, in whole or
// in part.
var VarnoSearch = (function () {
  "use strict";
  var KINDS = {computer: "computer", user: "user", ip: "IP address", mac: "MAC address",
               inventory: "inventory number", software: "software"};
  var LIMIT = 200;
  var entries = [];
  var keys = [];     // each entry's text, folded
  var macKeys = [];  // a MAC address's digits alone; "" for other entries

  // The text as it is compared: lower case, ё as е.
  function fold(text) {
    return text.toLowerCase().replace(/\u0451/g, "\u0435");
  }

  // A MAC address or a piece of one, without the marks between its digits;
  // null for a text that is no such thing.
  function macDigits(text) {
    var t = text.trim();
    if (!/^[0-9a-fA-F]{2}([:\-. ]?[0-9a-fA-F]{1,2})*[:\-. ]?$/.test(t) && !/^[0-9a-fA-F]+$/.test(t)) return null;
    return t.replace(/[:\-. ]/g, "").toLowerCase();
  }

  // Whether entry i answers a query.
  function matches(i, query) {
    if (keys[i].indexOf(query.folded) >= 0) return true;
    return macKeys[i] !== "" && query.mac !== null && query.mac.length >= 2 && macKeys[i].indexOf(query.mac) >= 0;
  }

  function makeQuery(text) {
    return {folded: fold(text.trim()), mac: macDigits(text)};
  }

  function show(text) {
    var query = makeQuery(text);
    var list = document.getElementById("results");
    var count = document.getElementById("count");
    list.textContent = "";
    if (query.folded === "") {
      count.textContent = entries.length + " entries in the index.";
      return;
    }
    var found = 0;
    var fragment = document.createDocumentFragment();
    for (var i = 0; i < entries.length; i++) {
      if (!matches(i, query)) continue;
      if (++found > LIMIT) continue;
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = entries[i][2];
      link.textContent = entries[i][1];
      var kind = document.createElement("span");
      kind.className = "kind";
      kind.textContent = " " + (KINDS[entries[i][0]] || entries[i][0]);
      item.appendChild(link);
      item.appendChild(kind);
      fragment.appendChild(item);
    }
    list.appendChild(fragment);
    count.textContent = found > LIMIT ? found + " found; the first " + LIMIT + " are shown." : found + " found.";
  }

  function index(list) {
    entries = list;
    keys = list.map(function (entry) {
      return fold(entry[1]);
    });
    macKeys = list.map(function (entry, i) {
      return entry[0] === "mac" ? keys[i].replace(/[:\-. ]/g, "") : "";
    });
  }

  function load(list) {
    index(list);
    var input = document.getElementById("q");
    input.addEventListener("input", function () {
      show(input.value);
    });
    var q = new URLSearchParams(window.location.search).get("q");
    if (q) input.value = q;
    show(input.value);
  }

  // The entries of the index that a query finds, for tests without a page.
  function find(list, text) {
    index(list);
    var query = makeQuery(text);
    return entries.filter(function (entry, i) {
      return query.folded !== "" && matches(i, query);
    });
  }

  return {load: load, find: find};
})();
