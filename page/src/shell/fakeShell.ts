// A stand-in for the host in tests: records every request in order and
// answers it, at once or when the test releases it. It refuses the services
// the host refuses: the list is the host's service table, checked against it
// by the host's own tests.
import hostFacts from './hostFacts.json';
import type { Reply, Request, Transport } from './index';
import permittedServices from './services.json';

const permitted = new Set<string>(permittedServices);

type Answer = (args: Record<string, unknown>) => unknown;

interface Pending {
  request: Request;
  settle(reply: Reply): void;
}

export function requestName(request: Request): string {
  return 'command' in request ? request.command : `${request.service}.${request.op}`;
}

export class FakeShell implements Transport {
  readonly localFileOrigin = hostFacts.webkit.localFileOrigin;
  readonly requests: Request[] = [];
  private readonly answers = new Map<string, Answer>([
    ['get_screenshot_path', () => '/tmp/screenshot.png'],
    ['update_screenshot', () => '/tmp/screenshot.png'],
    ['get_mouse_location', () => '0;0'],
    ['window.current_monitor', () => null],
  ]);
  private readonly held = new Set<string>();
  private readonly pending: Pending[] = [];

  /** Request names in the order they arrived. */
  get names(): string[] {
    return this.requests.map(requestName);
  }

  /** Arguments of every request of one name. */
  argsOf(name: string): Record<string, unknown>[] {
    return this.requests.filter((r) => requestName(r) === name).map((r) => r.args);
  }

  /** Answers requests of this name with the function's result; a throw rejects. */
  answer(name: string, answer: Answer): this {
    this.answers.set(name, answer);
    return this;
  }

  /** Keeps requests of this name unanswered until released. */
  hold(name: string): this {
    this.held.add(name);
    return this;
  }

  pendingCount(name: string): number {
    return this.pending.filter((p) => requestName(p.request) === name).length;
  }

  /** Answers the oldest held request of this name. */
  release(name: string): void {
    const index = this.pending.findIndex((p) => requestName(p.request) === name);
    if (index < 0) throw new Error(`no pending ${name}`);
    const [pending] = this.pending.splice(index, 1);
    pending.settle(this.reply(pending.request));
  }

  post(request: Request): Promise<Reply> {
    this.requests.push(request);
    if (!this.held.has(requestName(request))) return Promise.resolve(this.reply(request));
    return new Promise((settle) => this.pending.push({ request, settle }));
  }

  private reply(request: Request): Reply {
    const name = requestName(request);
    if (!('command' in request) && !permitted.has(name))
      return { ok: false, error: `not permitted: ${name}` };
    const answer = this.answers.get(name);
    if (!answer) {
      if ('command' in request) return { ok: false, error: `command ${name} not found` };
      return { ok: true, value: null };
    }
    try {
      return { ok: true, value: answer(request.args) };
    } catch (error) {
      return { ok: false, error };
    }
  }
}
