// The page's command table (commands.ts, types only) against the native one that checks every call
// (src/core/commands/command_table.cpp): the same names, argument keys, JSON kinds and nullability.
// Both are read as text, so each reader first proves it saw every entry of its file.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

type Kind = "boolean" | "number" | "text" | "text list" | "object";
interface Arg {
  kind: Kind;
  nullable: boolean;
}
type Table = Map<string, Map<string, Arg>>;

const here = import.meta.dirname;
const read = (path: string) => readFileSync(resolve(here, path), "utf8");

// --- native: `constexpr A kX[] = {{"key", "param", T::Type[, true]}, ...};` and the kCommands rows --
const nativeKinds: Record<string, Kind> = {
  Boolean: "boolean",
  Number: "number",
  Integer: "number",
  Text: "text",
  TextList: "text list",
  Object: "object",
};

function readNativeTable(source: string): { table: Table; declaredCount: number } {
  const argLists = new Map<string, Map<string, Arg>>([["kNone", new Map()]]);
  for (const list of source.matchAll(/constexpr A (k\w+)\[\] = \{([\s\S]*?)\};/g)) {
    const args = new Map<string, Arg>();
    for (const arg of list[2].matchAll(/\{"(\w+)", "\w+", T::(\w+)(, true)?\}/g)) {
      args.set(arg[1], { kind: nativeKinds[arg[2]], nullable: arg[3] !== undefined });
    }
    argLists.set(list[1], args);
  }
  const rows = /std::array<CommandSpec, (\d+)> kCommands\{\{([\s\S]*?)\}\};/.exec(source);
  if (!rows) throw new Error("kCommands not found in command_table.cpp");
  const table: Table = new Map();
  for (const row of rows[2].matchAll(/\{"(\w+)", (k\w+), R::\w+, k(?:Loop|Task)\}/g)) {
    const args = argLists.get(row[2]);
    if (!args) throw new Error(`argument list ${row[2]} of ${row[1]} not found`);
    table.set(row[1], args);
  }
  return { table, declaredCount: Number(rows[1]) };
}

// --- page: `  name: Command<NoArgs | { key: Type; key2: Type | null }, Result>;` ------------------
// Named argument types resolve through the records: a union of string literals is text, an
// interface is an object.
function namedKinds(...sources: string[]): Map<string, Kind> {
  const kinds = new Map<string, Kind>();
  for (const source of sources) {
    for (const m of source.matchAll(/export type (\w+) = ("[^"]*"(?: \| "[^"]*")*);/g)) kinds.set(m[1], "text");
    for (const m of source.matchAll(/export interface (\w+) \{/g)) kinds.set(m[1], "object");
  }
  return kinds;
}

function pageKind(type: string, named: Map<string, Kind>): Kind {
  if (type === "boolean" || type === "number") return type;
  if (type === "string" || /^"[^"]*"( \| "[^"]*")*$/.test(type)) return "text";
  if (type === "string[]") return "text list";
  const kind = named.get(type);
  if (!kind) throw new Error(`unknown argument type ${type}`);
  return kind;
}

function readPageTable(source: string, named: Map<string, Kind>): { table: Table; declaredCount: number } {
  const body = /export interface CommandTable \{([\s\S]*?)\n\}/.exec(source);
  if (!body) throw new Error("CommandTable not found in commands.ts");
  const table: Table = new Map();
  for (const row of body[1].matchAll(/^ {2}(\w+): Command<(NoArgs|\{ (.*?) \}), .*>;$/gm)) {
    const args = new Map<string, Arg>();
    for (const member of row[3]?.split("; ") ?? []) {
      const m = /^(\w+)(\?)?: (.+?)( \| null)?$/.exec(member);
      if (!m) throw new Error(`cannot read the argument "${member}" of ${row[1]}`);
      args.set(m[1], { kind: pageKind(m[3], named), nullable: m[2] !== undefined || m[4] !== undefined });
    }
    table.set(row[1], args);
  }
  return { table, declaredCount: body[1].match(/: Command</g)?.length ?? 0 };
}

const native = readNativeTable(read("../../../src/core/commands/command_table.cpp"));
const page = readPageTable(read("commands.ts"), namedKinds(read("records.ts"), read("../state/types.ts")));

const asObject = (table: Table) =>
  Object.fromEntries([...table].map(([name, args]) => [name, Object.fromEntries(args)]));

describe("the page's command table", () => {
  it("was read whole on both sides", () => {
    expect(native.table.size).toBe(native.declaredCount);
    expect(page.table.size).toBe(page.declaredCount);
    expect(native.table.size).toBeGreaterThan(60);
  });

  it("names the native commands with their argument keys, kinds and nullability", () => {
    expect(asObject(page.table)).toEqual(asObject(native.table));
  });
});
