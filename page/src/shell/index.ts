// Client of the host bridge: host commands, window services, global hotkeys
// and the events the host pushes into the page.
import { webkitTransport } from './webkit';
import { webview2Channel, webview2Transport } from './webview2';

export type Request =
  | { command: string; args: Record<string, never> }
  | { service: string; op: string; args: Record<string, unknown> };

export type Reply = { ok: true; value: unknown } | { ok: false; error: unknown };

export interface Transport {
  post(message: Request): Promise<Reply>;
  /** Where this web view serves files by path (hostFacts.json). */
  readonly localFileOrigin: string;
}

export interface HostEvent {
  event: string;
  payload: unknown;
}

export interface Monitor {
  name: string;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor: number;
}

let transport: Transport | undefined;

/** Replaces the channel to the host; tests install a fake shell here. */
export function setTransport(next: Transport | undefined): void {
  transport = next;
}

// The web view's own channel: WebView2 on Windows, WebKit's handler elsewhere.
function defaultTransport(): Transport {
  const channel = webview2Channel();
  return channel ? webview2Transport(channel, emit) : webkitTransport();
}

function currentTransport(): Transport {
  return (transport ??= defaultTransport());
}

/** The origin under which the host answers requests for files by their path. */
export function localFileOrigin(): string {
  return currentTransport().localFileOrigin;
}

// Posting happens synchronously inside the call, so the host receives
// requests in the order the page makes them.
async function send(message: Request): Promise<unknown> {
  const reply = await currentTransport().post(message);
  if (!reply.ok) throw reply.error;
  return reply.value;
}

function service(group: string, op: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return send({ service: group, op, args });
}

/** Runs a host command by name; rejects with the host's error value. */
export function invoke<T = unknown>(name: string): Promise<T> {
  return send({ command: name, args: {} }) as Promise<T>;
}

// JSON cannot carry NaN or infinities; such geometry must fail, not move the window.
function finiteGeometry(op: string, args: Record<string, number>): Promise<unknown> {
  const bad = Object.entries(args).find(([, value]) => !Number.isFinite(value));
  if (bad) return Promise.reject(new RangeError(`window.${op}: ${bad[0]} is ${bad[1]}`));
  return service('window', op, args);
}

export function show(): Promise<void> {
  return service('window', 'show') as Promise<void>;
}

export function hide(): Promise<void> {
  return service('window', 'hide') as Promise<void>;
}

/** Sets the client size in logical pixels. */
export function setSize(width: number, height: number): Promise<void> {
  return finiteGeometry('set_size', { width, height }) as Promise<void>;
}

/** Moves the top-left corner, in logical pixels. */
export function setPosition(x: number, y: number): Promise<void> {
  return finiteGeometry('set_position', { x, y }) as Promise<void>;
}

interface HostMonitor {
  name: string;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scale_factor: number;
}

/** The monitor holding most of the window, in physical pixels, or null. */
export async function currentMonitor(): Promise<Monitor | null> {
  const found = (await service('window', 'current_monitor')) as HostMonitor | null;
  if (!found) return null;
  return {
    name: found.name,
    position: { x: found.position.x, y: found.position.y },
    size: { width: found.size.width, height: found.size.height },
    scaleFactor: found.scale_factor,
  };
}

type EventHandler = (payload: unknown) => void;
const listeners = new Map<string, Set<EventHandler>>();

/** Subscribes to events the host delivers; returns the unsubscribe function. */
export function onEvent(name: string, handler: EventHandler): () => void {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  set.add(handler);
  return () => set.delete(handler);
}

function emit(event: HostEvent): void {
  for (const handler of [...(listeners.get(event.event) ?? [])]) handler(event.payload);
}

/**
 * Registers a system-wide hotkey. The handler runs once per press, with the
 * shortcut text. Resolves to a function that detaches the handler (the host
 * keeps the registration); a refused registration leaves no handler behind.
 */
export async function registerHotkey(
  shortcut: string,
  handler: (shortcut: string) => void,
): Promise<() => void> {
  const detach = onEvent('global_shortcut', (payload) => {
    if (payload === shortcut) handler(shortcut);
  });
  try {
    await service('global_shortcut', 'register', { shortcut });
  } catch (error) {
    detach();
    throw error;
  }
  return detach;
}

declare global {
  interface Window {
    __tessivar__?: { emit(event: HostEvent): void };
  }
}

// The host calls this to push events into the page.
window.__tessivar__ = { ...window.__tessivar__, emit };
// WebView2 pushes events as messages: listen from the start, not from the first request.
if (webview2Channel()) transport ??= defaultTransport();
