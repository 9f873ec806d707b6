// Runs inside the module, before main: the demo's files, which page.js
// has been fetching since the page loaded (Module.dataFiles), go into the
// memory file system, where the program opens them as natively; the page's
// options become PTC_OPTIONS. A file the site lacks is simply not there,
// and the program says so in its own words.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.PTC_OPTIONS = Module.ptcOptions || "";
  addRunDependency("data");
  Promise.resolve(Module.dataFiles)
    .then((files) => {
      // Emscripten's minifier takes no destructuring: plain indexes.
      (files || []).forEach(function (file) {
        FS.writeFile("/" + file[0], file[1]);
      });
    })
    .catch(() => {})
    .then(() => removeRunDependency("data"));
});
