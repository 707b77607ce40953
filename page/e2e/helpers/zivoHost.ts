// Starts the native program as a browser host for end-to-end tests: a real process with a
// private data folder, stopped by its PID.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const kReadyPrefix = "Zivo browser host: ";
const pageDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export interface ZivoHostOptions {
  /** Extra command-line arguments. */
  args?: string[];
  /** Adds --test-hooks: a scripted pointer, keys and foreground window (see overlayHooks.ts). */
  testHooks?: boolean;
  /** Extra environment, e.g. service address overrides pointing at local fakes. */
  env?: Record<string, string>;
  /** Reuse a LOCALAPPDATA folder (to restart on the same data); a fresh one otherwise. */
  dataDir?: string;
  /** Files to place in the program data folder before start, e.g. { "state.json": "{}" }. */
  files?: Record<string, string>;
  /** How long to wait for the ready line. */
  timeoutMs?: number;
  /** The program to start instead of ZIVO_EXE (e.g. a copy an update may replace). */
  exe?: string;
}

export interface ZivoHost {
  /** http://127.0.0.1:PORT/<token>/index.html */
  url: string;
  /** The url without "index.html": prefix for other pages and bridge paths. */
  base: string;
  /** The LOCALAPPDATA folder given to the process. */
  dataDir: string;
  /** dataDir/Zivo, where state.json and diag.log live. */
  programDataDir: string;
  process: ChildProcess;
  /** Everything the process has written to stderr so far. */
  stderr(): string;
  /** The page address of the n-th ready line (0 is `url`): a program that re-executes itself prints another. */
  readyUrl(n: number, timeoutMs?: number): Promise<string>;
  /** Kills the process by PID and waits for it; removes a data folder this helper made. */
  stop(opts?: { keepData?: boolean }): Promise<void>;
}

export function zivoExe(): string {
  const fromEnv = process.env.ZIVO_EXE;
  return fromEnv ? path.resolve(fromEnv) : path.resolve(pageDir, "../build/linux/zivo");
}

interface PreparedRun {
  command: string;
  argv: string[];
  env: NodeJS.ProcessEnv;
  dataDir: string;
  ownsDataDir: boolean;
  programDataDir: string;
  wrapped: boolean;
}

function prepareRun(options: ZivoHostOptions): PreparedRun {
  // Wine sets LOCALAPPDATA itself from its prefix, whatever the caller passes: there the tests use
  // that folder (ZIVO_E2E_DATA_ROOT), emptied of Zivo's files before each start.
  const fixedRoot = options.dataDir ? undefined : process.env.ZIVO_E2E_DATA_ROOT;
  const ownsDataDir = !options.dataDir && !fixedRoot;
  const dataDir = options.dataDir ?? fixedRoot ?? mkdtempSync(path.join(tmpdir(), "zivo-e2e-"));
  const programDataDir = path.join(dataDir, "Zivo");
  if (fixedRoot) rmSync(programDataDir, { recursive: true, force: true });
  if (options.files) {
    mkdirSync(programDataDir, { recursive: true });
    for (const [name, content] of Object.entries(options.files)) {
      writeFileSync(path.join(programDataDir, name), content);
    }
  }

  // ZIVO_WRAPPER runs the program through another one, e.g. Wine for the Windows build.
  const wrapper = process.env.ZIVO_WRAPPER;
  const args = ["--host=browser", "--port", "0", ...(options.testHooks ? ["--test-hooks"] : []), ...(options.args ?? [])];
  const exe = options.exe ?? zivoExe();
  const [command, argv] = wrapper ? [wrapper, [exe, ...args]] : [exe, args];
  const env = { ...process.env, ...options.env, LOCALAPPDATA: dataDir };
  return { command, argv, env, dataDir, ownsDataDir, programDataDir, wrapped: wrapper !== undefined };
}

export interface ZivoRun {
  /** The exit code, or null when a signal ended the process. */
  code: number | null;
  stdout: string;
  stderr: string;
  /** dataDir/Zivo, left in place for the caller to read. */
  programDataDir: string;
  /** Removes a data folder this helper made. */
  cleanUp(): void;
}

/** Runs the program once to its end, for starts that are meant to fail. */
export async function runZivoToExit(options: ZivoHostOptions = {}): Promise<ZivoRun> {
  const run = prepareRun(options);
  const child = spawn(run.command, run.argv, { env: run.env, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  child.stdout!.setEncoding("utf8").on("data", (chunk: string) => (stdout += chunk));
  child.stderr!.setEncoding("utf8").on("data", (chunk: string) => (stderr += chunk));
  // "close", not "exit": both pipes have been read to their end.
  const code = await new Promise<number | null>((resolve, reject) => {
    child.once("error", reject);
    child.once("close", (exitCode) => resolve(exitCode));
  });
  return {
    code,
    stdout,
    stderr,
    programDataDir: run.programDataDir,
    cleanUp: () => {
      if (run.ownsDataDir) rmSync(run.dataDir, { recursive: true, force: true });
    },
  };
}

export async function startZivoHost(options: ZivoHostOptions = {}): Promise<ZivoHost> {
  const { command, argv, env, dataDir, ownsDataDir, programDataDir, wrapped } = prepareRun(options);
  const child = spawn(command, argv, { env, stdio: ["ignore", "pipe", "pipe"] });

  // Both pipes are read for the whole run: a full pipe would stall the host.
  let stderr = "";
  child.stderr!.setEncoding("utf8");
  child.stderr!.on("data", (chunk: string) => (stderr += chunk));
  const lines = createInterface({ input: child.stdout! });
  const readyUrls: string[] = [];
  const readyWaiters: Array<() => void> = [];
  lines.on("line", (line) => {
    if (!line.startsWith(kReadyPrefix)) return;
    readyUrls.push(line.slice(kReadyPrefix.length).trim());
    readyWaiters.splice(0).forEach((wake) => wake());
  });
  const readyUrl = async (n: number, ms = 15000): Promise<string> => {
    const deadline = Date.now() + ms;
    while (readyUrls.length <= n) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no ready line #${n} within ${ms} ms\n${stderr.slice(-2000)}`);
      await new Promise<void>((wake) => {
        const timer = setTimeout(wake, left);
        readyWaiters.push(() => {
          clearTimeout(timer);
          wake();
        });
      });
    }
    return readyUrls[n];
  };

  const exited = new Promise<void>((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once("exit", () => resolve());
  });
  // A test runner that dies must not leave the host behind.
  const killOnExit = () => {
    if (child.pid !== undefined && child.exitCode === null) process.kill(child.pid, "SIGKILL");
  };
  process.once("exit", killOnExit);

  const stop = async (opts: { keepData?: boolean } = {}) => {
    process.removeListener("exit", killOnExit);
    if (child.pid !== undefined && child.exitCode === null && child.signalCode === null) {
      try {
        process.kill(child.pid, "SIGTERM");
      } catch {
        // Already gone between the check and the signal.
      }
      const timer = setTimeout(() => killOnExit(), 3000);
      await exited;
      clearTimeout(timer);
    }
    lines.close();
    if (ownsDataDir && !opts.keepData) rmSync(dataDir, { recursive: true, force: true });
  };

  const timeoutMs = options.timeoutMs ?? (wrapped ? 60000 : 15000);
  let url: string;
  try {
    url = await new Promise<string>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`Zivo host printed no ready line within ${timeoutMs} ms`)),
        timeoutMs,
      );
      lines.on("line", (line) => {
        if (!line.startsWith(kReadyPrefix)) return;
        clearTimeout(timer);
        resolve(line.slice(kReadyPrefix.length).trim());
      });
      child.once("error", (err) => {
        clearTimeout(timer);
        reject(err);
      });
      child.once("exit", (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`Zivo host exited (${signal ?? code}) before it was ready`));
      });
    });
  } catch (err) {
    await stop();
    const detail = stderr.trim() ? `\n${stderr.trim().slice(-2000)}` : "";
    throw new Error(`${(err as Error).message}${detail}`);
  }

  return {
    url,
    base: url.replace(/index\.html$/, ""),
    dataDir,
    programDataDir,
    process: child,
    stderr: () => stderr,
    readyUrl,
    stop,
  };
}
