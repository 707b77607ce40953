export { emit, insideZivo, invoke, listen, transportKind } from "./client";
export type * from "./commands";
export type * from "./events";
export type * from "./records";
