// The search page: finds computers, users, IP and MAC addresses, inventory
// numbers and software titles in the index the converter writes beside the
// pages (search-index.js, which calls VarnoSearch.load). Everything is in the
// site: the page works from the file system without a network.
var VarnoSearch = (function () {
  "use strict";
  var KINDS = {computer: "computer", user: "user", ip: "IP address", mac: "MAC address",
               inventory: "inventory number", software: "software"};
  var LIMIT = 200;
  var entries = [];

  function show(query) {
    var q = query.trim().toLowerCase();
    var list = document.getElementById("results");
    var count = document.getElementById("count");
    list.textContent = "";
    if (q === "") {
      count.textContent = entries.length + " entries in the index.";
      return;
    }
    var found = 0;
    var fragment = document.createDocumentFragment();
    for (var i = 0; i < entries.length; i++) {
      if (entries[i][1].toLowerCase().indexOf(q) < 0) continue;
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

  function load(list) {
    entries = list;
    var input = document.getElementById("q");
    input.addEventListener("input", function () {
      show(input.value);
    });
    var q = new URLSearchParams(window.location.search).get("q");
    if (q) input.value = q;
    show(input.value);
  }

  return {load: load};
})();
