// Checks SDP files with the sdpoker library, as its command line does with
// its default options, in one node process. Prints one line per finding,
// "FILE<TAB>TEXT"; exit 2 when a file could not be checked at all.
'use strict';
const path = require('path');

const [, , modulesDir, ...files] = process.argv;
const { getSDP, checkRFC4566, checkST2110 } = require(path.resolve(modulesDir, 'sdpoker'));

const options = {
  nmos: true, checkEndings: false, whitespace: false, should: false, noCopy: true, duplicate: false,
  videoOnly: false, audioOnly: false, channelOrder: false, useIP4: false, useIP6: false,
  multicast: false, unicast: false, shaping: false,
};

(async () => {
  for (const file of files) {
    let sdp;
    try {
      sdp = await getSDP(file, options.nmos);
    } catch (e) {
      console.error(`${file}: ${e.message}`);
      process.exit(2);
    }
    for (const finding of checkRFC4566(sdp, options).concat(checkST2110(sdp, options)))
      console.log(`${path.basename(file)}\t${finding.message}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(2);
});
