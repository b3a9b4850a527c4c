// Helpers shared by the component tests.
import { vi } from 'vitest';

/** Display frames that run only when the test says so. */
export function controlFrames() {
  let queue: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => queue.push(callback));
  return {
    get pending(): number {
      return queue.length;
    },
    /** Runs the callbacks requested so far; returns how many ran. */
    run(): number {
      const due = queue;
      queue = [];
      for (const callback of due) callback(performance.now());
      return due.length;
    },
  };
}

/** Lets every chain of already-settled promises run to its end. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/**
 * Pictures (`new Image()`) whose decoding the test controls: they decode at
 * once until `hold()`; then they wait for `decode()` or `fail()`. `urls` lists
 * every picture asked for, `held` those still decoding, `kept` the sources of
 * the pictures that still have one.
 */
export function controlPictures() {
  const urls: string[] = [];
  const waiting: { url: string; settle(ok: boolean): void }[] = [];
  const pictures: Picture[] = [];
  let holding = false;
  class Picture {
    src = '';
    constructor() {
      pictures.push(this);
    }
    removeAttribute(name: string): void {
      if (name === 'src') this.src = '';
    }
    decode(): Promise<void> {
      urls.push(this.src);
      if (!holding) return Promise.resolve();
      return new Promise((resolve, reject) =>
        waiting.push({
          url: this.src,
          settle: (ok) => (ok ? resolve() : reject(new Error('EncodingError'))),
        }),
      );
    }
  }
  vi.stubGlobal('Image', Picture);
  const finish = (ok: boolean) => {
    holding = false;
    for (const picture of waiting.splice(0)) picture.settle(ok);
    return settle();
  };
  return {
    urls,
    get held(): string[] {
      return waiting.map((picture) => picture.url);
    },
    get kept(): string[] {
      return pictures.map((picture) => picture.src).filter((src) => src !== '');
    },
    hold: () => void (holding = true),
    decode: () => finish(true),
    fail: () => finish(false),
  };
}
