// The page around the demo: the canvas and its fit, the keys, the full
// screen button, the options from the address, and the one line that says
// what went wrong. The demo itself is dorbo3.js/dorbo3.wasm; it calls in
// through Module.page (platform/web/page_calls.cpp).
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const message = document.getElementById("message");
  const fullscreen = document.getElementById("fullscreen");

  // A failure is one line on the page, in the program's words.
  function fail(line) {
    message.textContent = line;
    message.hidden = false;
    canvas.hidden = true;
    fullscreen.hidden = true;
    document.body.dataset.run = "failed";
  }

  // The options after '#', as PTC_OPTIONS takes them; 60 frames a second
  // unless they say otherwise.
  function options() {
    let text = "";
    try {
      text = decodeURIComponent(location.hash.slice(1));
    } catch (error) {
      text = location.hash.slice(1);
    }
    return "fps 60;" + text;
  }

  // Whether WebAssembly runs here with SIMD, which the sprite drawer is
  // built with: a module of one function returning i32x4.splat(0).
  function simd() {
    const module = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1,
                                   6, 0, 65, 0, 253, 17, 11]);
    try {
      return WebAssembly.validate(module);
    } catch (error) {
      return false;
    }
  }

  // --- the picture: whole factors in device pixels, centred on black ---
  let context = null;
  let picture = null; // a canvas of the picture's own size
  let pictureContext = null;
  let devicePixels = null; // [width, height] of the canvas in device pixels, when the browser says

  function paint() {
    if (!context || !picture) return;
    let width = Math.round(canvas.clientWidth * devicePixelRatio);
    let height = Math.round(canvas.clientHeight * devicePixelRatio);
    // The browser's count is exact where its rounding differs from ours;
    // one left from before a change of the ratio is not.
    if (devicePixels && Math.abs(devicePixels[0] - width) <= 1 && Math.abs(devicePixels[1] - height) <= 1)
      [width, height] = devicePixels;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // As a native window does: the largest whole factor that fits, or in a
    // canvas smaller than the picture the largest fraction, never cropped.
    const factor = Math.floor(Math.min(width / picture.width, height / picture.height));
    let shownWidth, shownHeight;
    if (factor >= 1) {
      shownWidth = picture.width * factor;
      shownHeight = picture.height * factor;
    } else if (width * picture.height <= height * picture.width) {
      shownWidth = width;
      shownHeight = Math.floor((width * picture.height) / picture.width);
    } else {
      shownHeight = height;
      shownWidth = Math.floor((height * picture.width) / picture.height);
    }
    shownWidth = Math.max(shownWidth, 1);
    shownHeight = Math.max(shownHeight, 1);
    const x = Math.floor((width - shownWidth) / 2);
    const y = Math.floor((height - shownHeight) / 2);
    context.imageSmoothingEnabled = false;
    context.fillStyle = "#000";
    context.fillRect(0, 0, width, height);
    context.drawImage(picture, x, y, shownWidth, shownHeight);
  }

  // The browser's own count of device pixels, where it gives one: a zoom
  // or a new device pixel ratio changes it without any CSS size changing.
  if (typeof ResizeObserver === "function") {
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      devicePixels = box ? [box.inlineSize, box.blockSize] : null;
      paint();
    });
    try {
      observer.observe(canvas, { box: "device-pixel-content-box" });
    } catch (error) {
      observer.observe(canvas);
    }
  }
  window.addEventListener("resize", paint);
  // A new device pixel ratio (a zoom, another screen) need not resize anything.
  function watchRatio() {
    matchMedia("(resolution: " + devicePixelRatio + "dppx)").addEventListener(
      "change",
      () => {
        paint();
        watchRatio();
      },
      { once: true }
    );
  }
  watchRatio();

  // --- keys, clicks and taps ---
  let running = false;
  let pressed = false;
  let keyWaiters = [];
  function press() {
    if (!running) return;
    pressed = true;
    keyWaiters.splice(0).forEach((resolve) => resolve());
  }
  window.addEventListener("keydown", press);
  canvas.addEventListener("pointerdown", press);

  // Full screen is not the demo's key.
  for (const kind of ["pointerdown", "keydown"]) fullscreen.addEventListener(kind, (event) => event.stopPropagation());
  fullscreen.addEventListener("click", () => {
    const element = document.documentElement;
    // Refused where full screen ended meanwhile (Esc at the same moment).
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (element.requestFullscreen) element.requestFullscreen().catch(() => {});
    fullscreen.blur();
  });
  if (!document.fullscreenEnabled) fullscreen.hidden = true;
  // The button shows for a few seconds after the pointer moves.
  let pointing = null;
  function point() {
    document.body.classList.add("pointing");
    clearTimeout(pointing);
    pointing = setTimeout(() => document.body.classList.remove("pointing"), 3000);
  }
  window.addEventListener("pointermove", point);
  window.addEventListener("pointerdown", point);

  // --- the frames' times: animation frames, by time ---
  let refresh = 1000 / 60; // the screen's refresh interval, as the animation frames go
  let lastTick = null;
  function frameAfter(milliseconds) {
    const due = performance.now() + milliseconds;
    return new Promise((resolve) => {
      function tick(now) {
        if (lastTick !== null) {
          const step = now - lastTick;
          if (step > 2 && step < 50) refresh += (step - refresh) / 8;
        }
        lastTick = now;
        // The frame goes out at the refresh nearest its time, so that a
        // 120 or 144 Hz screen plays at the same speed as a 60 Hz one.
        if (now + refresh / 2 >= due) resolve();
        else requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    });
  }
  // A hidden page has no animation frames; back in view, the run goes on
  // from where it was, not with a burst.
  document.addEventListener("visibilitychange", () => {
    lastTick = null;
  });

  // The demo's files, fetched each on its own while the program loads:
  // [name, bytes] for every one the site has (platform/web/page/page_files.js).
  function dataFiles() {
    const folder = "data/";
    return fetch(folder + "files.txt")
      .then((listing) => (listing.ok ? listing.text() : ""))
      .then((text) =>
        Promise.all(
          text
            .split("\n")
            .filter((name) => name && !name.includes("/"))
            .map((name) =>
              fetch(folder + name)
                .then((response) => (response.ok ? response.arrayBuffer() : null))
                .catch(() => null)
                .then((bytes) => (bytes ? [name, new Uint8Array(bytes)] : null))
            )
        )
      )
      .then((files) => files.filter((file) => file));
  }

  // New options in the address start a new run with them.
  window.addEventListener("hashchange", () => location.reload());

  window.Module = {
    ptcOptions: options(),
    page: {
      open(title, width, height) {
        document.title = title;
        context = canvas.getContext("2d", { alpha: false });
        picture = document.createElement("canvas");
        picture.width = width;
        picture.height = height;
        pictureContext = picture.getContext("2d");
        if (!context || !pictureContext) return false;
        running = true;
        return true;
      },
      close() {
        running = false;
        canvas.hidden = true;
        fullscreen.hidden = true;
        document.body.dataset.run = "ended";
      },
      show(rgba, width, height, frame) {
        pictureContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
        paint();
        canvas.dataset.frame = String(frame);
        // Milliseconds from the navigation, for the start-up budget (bench/web_budgets.sh).
        if (frame === 1) document.body.dataset.firstFrame = performance.now().toFixed(1);
      },
      keyPressed() {
        return pressed;
      },
      keyComing() {
        return pressed ? Promise.resolve() : new Promise((resolve) => keyWaiters.push(resolve));
      },
      frameAfter,
    },
    print(text) {
      console.log(text);
    },
    printErr(text) {
      console.error(text);
      if (text.startsWith("error: ")) fail(text);
    },
    onAbort(what) {
      fail("error: " + what);
    },
  };

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("error: this browser cannot run WebAssembly, which the demo is built as");
    return;
  }
  if (!simd()) {
    fail("error: this browser's WebAssembly has no SIMD, which the sprite drawer needs");
    return;
  }
  // Handled at once: the module looks at it only once it has loaded, and a
  // listing that could not be fetched is no files, each then named missing
  // by the program in its own words.
  Module.dataFiles = dataFiles().catch(() => []);
  const script = document.createElement("script");
  script.src = "dorbo3.js";
  script.onerror = () => fail("error: cannot load dorbo3.js from the site");
  document.body.appendChild(script);
})();
