// Emscripten's getenv sees its own environment, not the process's: the
// console's options come over from it, as natively.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (process.env.PTC_OPTIONS !== undefined) ENV.PTC_OPTIONS = process.env.PTC_OPTIONS;
});
