'use strict';
// An outside Ember+ consumer against the provider: connects, expands the
// whole tree, reads the identity and a sender's SDP, writes a receiver's SDP
// and sees it where the provider answers it, and stays connected across
// keep-alives for more than 10 s.
// Usage: node consumer.js HOST PORT
const { EmberClient, EmberClientEvent } = require('node-emberplus');

const [host, port] = process.argv.slice(2);
const HOLD_MS = 11000;

function check(ok, what) {
    if (!ok) {
        throw new Error(what);
    }
    console.log('ok: ' + what);
}

function waitFor(predicate, timeoutMs) {
    return new Promise((resolve) => {
        const started = Date.now();
        const poll = () => {
            if (predicate()) {
                resolve(true);
            } else if (Date.now() - started > timeoutMs) {
                resolve(false);
            } else {
                setTimeout(poll, 100);
            }
        };
        poll();
    });
}

async function main() {
    // Generous per request: a loaded machine may be slow, and no answer that
    // comes is waited for longer than it takes.
    const client = new EmberClient({ host, port: Number(port), timeoutValue: 10000 });
    let disconnected = false;
    client.on(EmberClientEvent.ERROR, (e) => console.error('client error: ' + e));
    client.on(EmberClientEvent.DISCONNECTED, () => { disconnected = true; });
    await client.connectAsync();
    const connectedAt = Date.now();

    // The walk is ours, over the client's own requests and tree: the
    // client's expandAsync asks for the directory of every parameter too,
    // which this provider does not answer, and takes a node that comes back
    // as the answer about itself for one of its children.
    const expand = async (path, qualified) => {
        let node = client.root.getElementByPath(path);
        await client.getDirectoryAsync(qualified ? node.toQualified() : node);
        node = client.root.getElementByPath(path);
        for (const child of node.getChildren() || []) {
            if (child.isNode()) {
                await expand(child.getPath(), qualified);
            }
        }
    };
    await client.getDirectoryAsync();
    await expand('1', false);
    const value = (path) => {
        const e = client.root.getElementByPath(path);
        return e && e.contents ? e.contents.value : undefined;
    };
    const identifier = (path) => {
        const e = client.root.getElementByPath(path);
        return e && e.contents ? e.contents.identifier : undefined;
    };
    check(identifier('1') === 'Device', 'node 1 is "Device"');
    check(identifier('1.7.9.10') === 'Video 1' && identifier('1.7.9.11') === 'Audio 1', 'the whole tree expanded');
    check(value('1.2') === 'OVRA IP', 'hardware name');
    check(value('1.3') === '1.1', 'software version');
    check(value('1.4') === 'SN0042', 'serial number');
    check(typeof value('1.5') === 'string' && value('1.5').length > 0, 'device name');
    check(value('1.6') === '1.1', 'TROV version');
    check(/^v=0/.test(value('1.7.9.10.12') || ''), 'video sender SDP');
    check(/^[0-9a-f-]{36}$/.test(value('1.7.9.10.13') || ''), 'video sender id');
    check(client.root.getElementByPath('1.8').getChildren() == null, 'no receivers listed');
    // The same branch again in the qualified form.
    client.root.getElementByPath('1.7.9.11').clear();
    await expand('1.7.9.11', true);
    check(/^v=0/.test(value('1.7.9.11.14') || ''), 'audio sender SDP, qualified');

    // A video SDP the receiver takes whole (a receiver refuses one it cannot take).
    const sdp = 'v=0\no=- 7 7 IN IP4 192.168.100.9\ns=written by the consumer\nt=0 0\n' +
        'm=video 5004 RTP/AVP 96\nc=IN IP4 239.7.7.7/64\na=rtpmap:96 raw/90000\n';
    const parameter = client.root.getElementByPath('1.7.9.10.12');
    await client.setValueAsync(parameter, sdp);
    check(await waitFor(() => value('1.8.9.10.12') === sdp, 10000), 'written SDP answered under Receivers');

    const held = await waitFor(() => disconnected || Date.now() - connectedAt > HOLD_MS, HOLD_MS + 5000);
    const stats = client.getStats();
    check(held && !disconnected, 'still connected after ' + (Date.now() - connectedAt) + ' ms');
    check(stats.keepAliveResponses.rxPackets >= 1, 'keep-alives answered: ' + stats.keepAliveResponses.rxPackets);
    await client.getDirectoryAsync();
    check(!disconnected, 'a request after the keep-alives is answered');
    await client.disconnectAsync();
}

main().then(() => process.exit(0), (e) => {
    console.error('FAIL: ' + (e && e.stack ? e.stack : e));
    process.exit(1);
});
