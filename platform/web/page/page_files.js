// Runs inside the module, before main: the demo's files are fetched into
// the memory file system, where the program opens them as natively, and the
// page's options become PTC_OPTIONS. Each file is fetched on its own, so a
// file the site lacks is simply not there, and the program says so in its
// own words.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.PTC_OPTIONS = Module.ptcOptions || "";
  addRunDependency("data");
  const folder = "data/";
  fetch(folder + "files.txt")
    .then((listing) => (listing.ok ? listing.text() : ""))
    .then((text) => {
      const names = text.split("\n").filter((name) => name && !name.includes("/"));
      return Promise.all(
        names.map((name) =>
          fetch(folder + name)
            .then((response) => (response.ok ? response.arrayBuffer() : null))
            .catch(() => null)
            .then((bytes) => {
              if (bytes) FS.writeFile("/" + name, new Uint8Array(bytes));
            })
        )
      );
    })
    .catch(() => {})
    .then(() => removeRunDependency("data"));
});
