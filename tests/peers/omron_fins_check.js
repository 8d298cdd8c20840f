// Drives the FINS/TCP test server with omron-fins 0.5.0 (npm), a client nobody here wrote, in its
// "tcp" mode: node exchange, DM read, DM write and read back, and a read the server refuses.
// Prints one JSON object with what came back and exits; exits 2 when the server does not answer.
// Usage: node omron_fins_check.js PORT
'use strict';
const path = require('path');
const fins = require(path.join(__dirname, 'npm', 'node_modules', 'omron-fins'));

const port = parseInt(process.argv[2], 10);
const result = {};
const client = fins.FinsClient(port, '127.0.0.1', { protocol: 'tcp', timeout: 3000 });
const fail = (what, err) => {
  console.log(JSON.stringify({ failed: what, error: String(err) }));
  process.exit(1);
};
client.on('error', (err) => fail('connection', err));

const step = (what, call) => new Promise((resolve) => call((err, msg) => {
  if (err || !msg || msg.timeout)
    fail(what, err || 'timeout');
  resolve(msg.response);
}));

// The client says it is open before it takes commands; the first one goes out a turn later.
client.on('open', () => setImmediate(async () => {
  const read = await step('read', (cb) => client.read('D100', 10, cb));
  result.read = read.values;
  result.readEnd = read.endCode;
  const write = await step('write', (cb) => client.write('D2000', [1, 2, 0xBEEF], cb));
  result.writeEnd = write.endCode;
  result.readBack = (await step('read back', (cb) => client.read('D2000', 3, cb))).values;
  result.beyondEnd = (await step('read beyond', (cb) => client.read('D40000', 2, cb))).endCode;
  console.log(JSON.stringify(result));
  client.disconnect();
  process.exit(0);
}));

setTimeout(() => {
  console.log(JSON.stringify({ failed: 'time', partial: result }));
  process.exit(2);
}, 10000);
