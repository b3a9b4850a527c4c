// Origins the web view serves. The host answers requests to the local-file
// origin by reading the file named by the URL's path.

/** WebKitGTK reaches custom URI schemes as scheme://host. */
export const linuxLocalFileOrigin = 'asset://localhost';
/** WebView2 maps custom schemes onto http://SCHEME.localhost. */
export const windowsLocalFileOrigin = 'http://asset.localhost';

interface WebView2Global {
  chrome?: { webview?: unknown };
}

export function localFileOrigin(): string {
  const host = globalThis as WebView2Global;
  return host.chrome?.webview ? windowsLocalFileOrigin : linuxLocalFileOrigin;
}
