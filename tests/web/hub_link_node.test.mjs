// The browser's link to the hub (platform/web/web_backend.js), run by node with a WebSocket
// of the test's own: whole messages both ways, what waits for the socket to open, what is
// refused, and what the player reads once it closed.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

const require = createRequire(import.meta.url);
const { createHubLink, hubUrl } = require('../../platform/web/web_backend.js');

const Connecting = 0, Open = 1, Closed = 2;

// A socket the test opens, feeds and closes by hand; it keeps what the link sent.
class FakeSocket {
  static last = null;
  constructor(url, protocol) {
    this.url = url;
    this.protocol = protocol;
    this.sent = [];
    this.closedWith = null;
    FakeSocket.last = this;
  }
  send(bytes) { this.sent.push(Array.from(bytes)); }
  close(code) { this.closedWith = code; }
  open() { this.onopen(); }
  deliver(data) { this.onmessage({ data }); }
  drop(reason) { this.onclose({ reason: reason || '' }); }
}

const bytes = (...b) => new Uint8Array(b);
const buffer = (...b) => new Uint8Array(b).buffer;

describe('the hub link', () => {
  test('messages sent while connecting go in order once the socket opens, later ones at once', () => {
    const link = createHubLink('ws://hub:7777/', FakeSocket);
    const socket = FakeSocket.last;
    assert.equal(socket.url, 'ws://hub:7777/');
    assert.equal(socket.protocol, 'daubrix-hub');
    assert.equal(socket.binaryType, 'arraybuffer');
    assert.equal(link.state(), Connecting);
    assert.ok(link.send(bytes(1, 2)));
    assert.ok(link.send(bytes(3)));
    assert.deepEqual(socket.sent, []);
    socket.open();
    assert.equal(link.state(), Open);
    assert.ok(link.send(bytes(4)));
    assert.deepEqual(socket.sent, [[1, 2], [3], [4]]);
  });

  test('what the link sends is a copy: the game may reuse its buffer', () => {
    const link = createHubLink('ws://hub/', FakeSocket);
    const socket = FakeSocket.last;
    const mine = bytes(9, 9);
    link.send(mine);
    mine[0] = 0;
    socket.open();
    assert.deepEqual(socket.sent, [[9, 9]]);
  });

  test('messages arrive whole and in order; text and oversized ones are not the hub\'s', () => {
    const link = createHubLink('ws://hub/', FakeSocket);
    const socket = FakeSocket.last;
    socket.open();
    assert.equal(link.receive(), null);
    socket.deliver(buffer(5, 6, 7));
    socket.deliver('hello');
    socket.deliver(new ArrayBuffer(1201));
    socket.deliver(new ArrayBuffer(1200));
    socket.deliver(buffer(8));
    assert.deepEqual(Array.from(link.receive()), [5, 6, 7]);
    assert.equal(link.receive().length, 1200);
    assert.deepEqual(Array.from(link.receive()), [8]);
    assert.equal(link.receive(), null);
  });

  test('sending: the largest message goes, one byte more and anything after the close do not', () => {
    const link = createHubLink('ws://hub/', FakeSocket);
    const socket = FakeSocket.last;
    socket.open();
    assert.ok(link.send(new Uint8Array(1200)));
    assert.equal(link.send(new Uint8Array(1201)), false);
    socket.drop();
    assert.equal(link.send(bytes(1)), false);
    assert.equal(socket.sent.length, 1);
  });

  test('the player reads why the link closed', () => {
    const cases = [
      { what: 'never opened', steps: (s) => s.drop(), problem: 'the hub at ws://hub/ did not answer' },
      { what: 'closed by the hub, with its reason', steps: (s) => { s.open(); s.drop('room full'); },
        problem: 'the hub at ws://hub/ closed the connection (room full)' },
    ];
    for (const c of cases) {
      const link = createHubLink('ws://hub/', FakeSocket);
      link.send(bytes(1));
      c.steps(FakeSocket.last);
      assert.equal(link.state(), Closed, c.what);
      assert.equal(link.problem(), c.problem, c.what);
      assert.equal(link.receive(), null, c.what);
      assert.equal(FakeSocket.last.sent.length, c.what === 'never opened' ? 0 : 1, c.what);
    }
  });

  test('a socket that cannot even be made closes the link at once, saying so', () => {
    class Refusing { constructor() { throw new Error('invalid URL'); } }
    const link = createHubLink('ws://bad url/', Refusing);
    assert.equal(link.state(), Closed);
    assert.equal(link.problem(), 'the hub at ws://bad url/ cannot be reached (invalid URL)');
    assert.equal(link.send(bytes(1)), false);
  });

  test('leaving closes the socket; what it says then is that the game left', () => {
    const link = createHubLink('ws://hub/', FakeSocket);
    const socket = FakeSocket.last;
    socket.open();
    link.close();
    assert.equal(socket.closedWith, 1000);
    assert.equal(link.state(), Closed);
    assert.equal(link.problem(), 'this game left the hub');
    socket.drop('late');
    assert.equal(link.problem(), 'this game left the hub');
  });

  test('the hub\'s address as a WebSocket URL', () => {
    const plain = { protocol: 'http:', hostname: 'games.example' };
    const secure = { protocol: 'https:', hostname: 'games.example' };
    for (const [address, page, url] of [
      ['ws://10.0.0.5:7000/x', plain, 'ws://10.0.0.5:7000/x'],
      ['WSS://hub.example', plain, 'WSS://hub.example'],
      ['10.0.0.5:7000', plain, 'ws://10.0.0.5:7000/'],
      ['hub.example', plain, 'ws://hub.example:7777/'],
      [':7000', plain, 'ws://games.example:7000/'],
      ['', plain, 'ws://games.example:7777/'],
      ['hub.example', secure, 'wss://hub.example:7777/'],
      ['', { protocol: 'file:', hostname: '' }, 'ws://127.0.0.1:7777/'],
    ]) assert.equal(hubUrl(address, page), url, address);
  });
});
