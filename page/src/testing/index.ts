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
