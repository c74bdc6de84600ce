// A zip of stored (uncompressed) files: maps hardly compress, and every unzip
// reads it. entries: [{name, data, crc}], data a Blob and crc its CRC-32.
// The zip is a Blob made of the entries' own Blobs, so that however many maps
// a batch makes, the page never copies them into one piece.
//
// A zip's own fields hold offsets below 4 GiB and up to 65,535 entries; past
// either, the zip takes the Zip64 records, which every current unzip reads.
// made: the time every entry is dated, as the local clock reads it (the
// zip's fields hold no zone). limits: where those fields end (smaller only
// in tests).
function Zip(entries, made = new Date(), limits = { offset: 0xFFFFFFFF, count: 0xFFFF }) {
  const encoder = new TextEncoder();
  // MS-DOS time and date, to two seconds, years 1980 to 2107 (a clock outside
  // them takes the nearest).
  const year = Math.min(Math.max(made.getFullYear(), 1980), 2107);
  const dosTime = made.getHours() << 11 | made.getMinutes() << 5 | made.getSeconds() >> 1;
  const dosDate = (year - 1980) << 9 | (made.getMonth() + 1) << 5 | made.getDate();
  const parts = [], central = [];
  let offset = 0;
  for (const { name, data, crc } of entries) {
    const nameBytes = encoder.encode(name);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034B50, true); local.setUint16(4, 20, true); local.setUint16(6, 0x0800, true);
    local.setUint16(10, dosTime, true); local.setUint16(12, dosDate, true);
    local.setUint32(14, crc, true); local.setUint32(18, data.size, true); local.setUint32(22, data.size, true);
    local.setUint16(26, nameBytes.length, true);
    // Past the limit, the entry's offset is in a Zip64 field after its name.
    const far = offset >= limits.offset;
    const entry = new DataView(new ArrayBuffer(46 + (far ? 12 : 0) + nameBytes.length));
    entry.setUint32(0, 0x02014B50, true); entry.setUint16(4, far ? 45 : 20, true); entry.setUint16(6, far ? 45 : 20, true);
    entry.setUint16(8, 0x0800, true); entry.setUint16(12, dosTime, true); entry.setUint16(14, dosDate, true);
    entry.setUint32(16, crc, true); entry.setUint32(20, data.size, true);
    entry.setUint32(24, data.size, true); entry.setUint16(28, nameBytes.length, true);
    entry.setUint32(42, far ? 0xFFFFFFFF : offset, true);
    new Uint8Array(entry.buffer, 46).set(nameBytes);
    if (far) {
      entry.setUint16(30, 12, true);
      const extra = 46 + nameBytes.length;
      entry.setUint16(extra, 0x0001, true); entry.setUint16(extra + 2, 8, true);
      entry.setBigUint64(extra + 4, BigInt(offset), true);
    }
    parts.push(local, nameBytes, data);
    central.push(entry);
    offset += 30 + nameBytes.length + data.size;
  }
  const size = central.reduce((total, part) => total + part.byteLength, 0);
  const tail = [];
  const large = entries.length >= limits.count || offset >= limits.offset || size >= limits.offset;
  if (large) {
    const record = new DataView(new ArrayBuffer(56));
    record.setUint32(0, 0x06064B50, true); record.setBigUint64(4, 44n, true);
    record.setUint16(12, 45, true); record.setUint16(14, 45, true);
    record.setBigUint64(24, BigInt(entries.length), true); record.setBigUint64(32, BigInt(entries.length), true);
    record.setBigUint64(40, BigInt(size), true); record.setBigUint64(48, BigInt(offset), true);
    const locator = new DataView(new ArrayBuffer(20));
    locator.setUint32(0, 0x07064B50, true); locator.setBigUint64(8, BigInt(offset + size), true);
    locator.setUint32(16, 1, true);
    tail.push(record, locator);
  }
  // With the Zip64 records, the classic end says to read them instead.
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054B50, true);
  end.setUint16(8, large ? 0xFFFF : entries.length, true); end.setUint16(10, large ? 0xFFFF : entries.length, true);
  end.setUint32(12, large ? 0xFFFFFFFF : size, true); end.setUint32(16, large ? 0xFFFFFFFF : offset, true);
  return new Blob([...parts, ...central, ...tail, end]);
}
