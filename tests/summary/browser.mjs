// A headless Chromium driven over its DevTools protocol through the pipe
// that --remote-debugging-pipe opens (file descriptors 3 and 4 of the
// browser), with nothing but node itself: no package, no downloaded browser,
// no network port.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const chromiumFlags = [
  "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--hide-scrollbars", "--mute-audio", "--remote-debugging-pipe",
];

export class Browser {
  static async launch(executable) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "results-page-chromium-"));
    const child = spawn(executable, [...chromiumFlags, `--user-data-dir=${profile}`, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    const browser = new Browser(child, profile);
    // The browser's own log lines go nowhere unless asked for.
    child.stdio[2].on("data", (chunk) => { if (process.env.BROWSER_LOG) process.stderr.write(chunk); });
    await browser.send("Target.setDiscoverTargets", { discover: false });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    child.on("exit", () => {
      for (const { reject } of this.pending.values()) reject(new Error("the browser ended"));
      this.pending.clear();
    });
    child.stdio[4].on("data", (chunk) => this.receive(chunk));
  }

  // Messages are JSON texts, each ended by a NUL byte.
  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (let end; (end = this.buffer.indexOf(0)) >= 0;) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString("utf8"));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (!waiting) continue;
        if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
        else waiting.resolve(message.result);
      } else {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  async newPage(width = 1300, height = 900) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.start(width, height);
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch { /* already gone */ }
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    await this.exited;
    // The browser's helper processes may still be leaving the profile.
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch { /* a scratch folder left behind */ }
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.errors = [];    // console errors and uncaught exceptions
    this.requests = [];  // every URL the page asked for
    this.waiters = [];
    browser.listeners.add((m) => this.event(m));
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  event(message) {
    if (message.sessionId !== this.sessionId) return;
    const { method, params } = message;
    if (method === "Runtime.consoleAPICalled" && (params.type === "error" || params.type === "assert"))
      this.errors.push(`console.${params.type}: ${params.args.map((a) => a.value ?? a.description).join(" ")}`);
    else if (method === "Runtime.exceptionThrown")
      this.errors.push(`exception: ${params.exceptionDetails.exception?.description ?? params.exceptionDetails.text}`);
    else if (method === "Log.entryAdded" && params.entry.level === "error")
      this.errors.push(`log: ${params.entry.text} ${params.entry.url ?? ""}`);
    else if (method === "Network.requestWillBeSent")
      this.requests.push(params.request.url);
    for (const w of this.waiters.slice())
      if (w.method === method) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(params);
      }
  }

  waitFor(method) { return new Promise((resolve) => this.waiters.push({ method, resolve })); }

  async start(width, height) {
    await Promise.all(["Page.enable", "Runtime.enable", "Log.enable", "Network.enable"].map((m) => this.send(m)));
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
  }

  // Opens the URL and waits until the page has loaded and been drawn once.
  async open(url) {
    const loaded = this.waitFor("Page.loadEventFired");
    const { errorText } = await this.send("Page.navigate", { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
    await this.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  // A real mouse click in the middle of the element the selector finds.
  async click(selector) {
    const box = await this.evaluate(`(() => {
      const e = document.querySelector(${JSON.stringify(selector)});
      e.scrollIntoView({ block: "center" });
      const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    })()`);
    for (const type of ["mousePressed", "mouseReleased"])
      await this.send("Input.dispatchMouseEvent", { type, x: box.x, y: box.y, button: "left", clickCount: 1 });
  }

  // A PNG of the whole page, or of its first maxHeight pixels.
  async screenshot(file, maxHeight = 20000) {
    await this.evaluate("window.scrollTo(0, 0)");
    const size = await this.evaluate(
      "({ width: document.documentElement.scrollWidth, height: Math.ceil(document.body.getBoundingClientRect().bottom) + 16 })");
    const clip = { x: 0, y: 0, width: size.width, height: Math.min(size.height, maxHeight), scale: 1 };
    const { data } = await this.send("Page.captureScreenshot", { format: "png", clip, captureBeyondViewport: true });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  async close() { await this.browser.send("Target.closeTarget", { targetId: this.targetId }); }
}
