// Drives kirt-backend with the hosted backend's public JavaScript client, the way a program written
// against the hosted backend uses it: auth, tables, RPC, storage and two-factor sign-in.
// KIRT_URL and KIRT_ANON_KEY name the running server; NODE_PATH finds the installed client.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHmac, randomUUID } from 'node:crypto';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { createClient } = require('@supabase/supabase-js');
const WebSocket = require('ws');

const url = process.env.KIRT_URL;
const anonKey = process.env.KIRT_ANON_KEY;
assert.ok(url && anonKey, 'KIRT_URL and KIRT_ANON_KEY must be set');
assert.match(new URL(url).hostname, /^127\.|^localhost$|^\[::1\]$/, 'the server must be on loopback');

function newClient() {
  return createClient(url, anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket },
  });
}

// Fails the test with the server's own words when a call answered an error.
function ok({ data, error }) {
  assert.equal(error, null, error && `${error.code ?? ''} ${error.message}`);
  return data;
}

function base32Decode(text) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = 0;
  let value = 0;
  const out = [];
  for (const c of text.replace(/=+$/, '').toUpperCase()) {
    value = (value << 5) | alphabet.indexOf(c);
    bits += 5;
    if (bits >= 8) {
      out.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(out);
}

function totpCode(secret, atMs = Date.now()) {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(atMs / 30000)));
  const mac = createHmac('sha1', base32Decode(secret)).update(counter).digest();
  const offset = mac[mac.length - 1] & 0x0f;
  const number = (mac.readUInt32BE(offset) & 0x7fffffff) % 1000000;
  return String(number).padStart(6, '0');
}

const password = 'correct horse battery staple 42';
const alice = { client: newClient(), email: `alice-${randomUUID()}@example.com` };
const bob = { client: newClient(), email: `bob-${randomUUID()}@example.com` };
const nodeIds = ['n-a', 'n-b', 'n-c', 'n-d'].map((id) => `${id}-${randomUUID()}`);

test('sign-up and password sign-in', async () => {
  for (const user of [alice, bob]) {
    const signedUp = ok(await user.client.auth.signUp({ email: user.email, password }));
    assert.equal(signedUp.user.email, user.email);
    const signedIn = ok(await user.client.auth.signInWithPassword({ email: user.email, password }));
    assert.ok(signedIn.session.access_token);
    user.id = signedIn.user.id;
  }
  const wrong = await newClient().auth.signInWithPassword({ email: alice.email, password: 'not the password' });
  assert.equal(wrong.error?.code, 'invalid_credentials');
});

test('anonymous sign-in', async () => {
  const guest = newClient();
  const { user, session } = ok(await guest.auth.signInAnonymously());
  assert.equal(user.is_anonymous, true);
  assert.ok(session.access_token);
  const current = ok(await guest.auth.getUser());
  assert.equal(current.user.id, user.id);
});

test('RPC with and without arguments', async () => {
  for (const user of [alice, bob]) {
    user.workspace = ok(await user.client.rpc('ensure_personal_workspace'));
    assert.equal(typeof user.workspace, 'string');
  }
  const created = ok(
    await alice.client.rpc('create_workspace', { p_name: 'Side project', p_color: '#112233', p_icon: null }),
  );
  const row = Array.isArray(created) ? created[0] : created;
  assert.equal(row.name, 'Side project');
  alice.sideWorkspace = row.id;
  const unknown = await alice.client.rpc('no_such_function', {});
  assert.equal(unknown.error?.code, 'PGRST202');
});

test('inserts and a merge upsert of one row', async () => {
  const ws = alice.workspace;
  const rows = [
    { id: nodeIds[0], title: 'Write plan', workspace_id: ws, stars: 3, sort_order: 1, goal_id: 'g-1' },
    { id: nodeIds[1], title: 'Call Bob', workspace_id: ws, sort_order: 2 },
    { id: nodeIds[2], title: 'Read book', workspace_id: ws, stars: 1, sort_order: 3 },
    { id: nodeIds[3], title: 'Pay bills', workspace_id: ws, stars: 5, sort_order: 4 },
  ];
  for (const row of rows) ok(await alice.client.from('nodes').insert(row));
  const second = ok(await alice.client.from('nodes').select().eq('id', nodeIds[1]).single());
  assert.equal(second.stars, 0);
  assert.equal(second.kind, 'task');
  // A merge upsert of one row changes only the columns it carries.
  ok(await alice.client.from('nodes').upsert({ id: nodeIds[0], title: 'Write the plan', workspace_id: ws }));
  const merged = ok(await alice.client.from('nodes').select('title,stars').eq('id', nodeIds[0]).single());
  assert.deepEqual(merged, { title: 'Write the plan', stars: 3 });
});

test('array upsert and insert with rows of different keys', async () => {
  const ws = alice.sideWorkspace;
  const ids = ['u-1', 'u-2', 'u-3'].map((id) => `${id}-${randomUUID()}`);
  ok(await alice.client.from('nodes').insert({ id: ids[0], title: 'Old title', workspace_id: ws, stars: 2, hold: true }));
  const stored = ok(
    await alice.client
      .from('nodes')
      .upsert([
        { id: ids[0], title: 'New title', workspace_id: ws, stars: 4 },
        { id: ids[1], title: 'Fresh', workspace_id: ws },
        { id: ids[2], title: 'Starred', workspace_id: ws, stars: 1, sort_order: 7 },
      ])
      .select('id,title,stars,kind,sort_order,hold')
      .order('id'),
  );
  assert.deepEqual(stored, [
    { id: ids[0], title: 'New title', stars: 4, kind: 'task', sort_order: 0, hold: true },
    // Keys missing from a row take the column defaults.
    { id: ids[1], title: 'Fresh', stars: 0, kind: 'task', sort_order: 0, hold: false },
    { id: ids[2], title: 'Starred', stars: 1, kind: 'task', sort_order: 7, hold: false },
  ]);
  const plain = ok(
    await alice.client
      .from('areas')
      .insert([{ workspace_id: ws, name: 'Inbox' }, { workspace_id: ws, name: 'Archive' }])
      .select('name'),
  );
  assert.deepEqual(plain.map((r) => r.name), ['Inbox', 'Archive']);
  const unknown = await alice.client.from('nodes').upsert([{ id: ids[1], title: 'x', workspace_id: ws, colour: 'red' }]);
  assert.equal(unknown.error?.code, 'PGRST204');
  const intruder = await bob.client.from('nodes').upsert([{ id: ids[1], title: 'taken', workspace_id: bob.workspace }]);
  assert.equal(intruder.error?.code, '42501');
});

test('filters, order and range', async () => {
  const nodes = () => alice.client.from('nodes').select('id,stars').eq('workspace_id', alice.workspace);
  const byStars = ok(await nodes().gte('stars', 1).lte('stars', 3).order('stars'));
  assert.deepEqual(byStars.map((r) => r.id), [nodeIds[2], nodeIds[0]]);
  const listed = ok(await nodes().in('id', [nodeIds[1], nodeIds[3], 'missing']).order('id'));
  assert.deepEqual(listed.map((r) => r.id).sort(), [nodeIds[1], nodeIds[3]].sort());
  const withoutGoal = ok(await nodes().is('goal_id', null));
  assert.equal(withoutGoal.length, 3);
  const withGoal = ok(await nodes().not('goal_id', 'is', null));
  assert.deepEqual(withGoal.map((r) => r.id), [nodeIds[0]]);
  const page = ok(await nodes().order('sort_order', { ascending: false }).range(1, 2));
  assert.deepEqual(page.map((r) => r.id), [nodeIds[2], nodeIds[1]]);
  const badColumn = await alice.client.from('nodes').select('no_such_column');
  assert.equal(badColumn.error?.code, '42703');
});

test('counted reads give the total of every row the caller reaches', async () => {
  const counted = (user, options) =>
    user.client.from('nodes').select('id', options).eq('workspace_id', alice.workspace);
  const page = await counted(alice, { count: 'exact' }).order('sort_order').range(0, 1);
  assert.equal(page.error, null);
  assert.equal(page.data.length, 2);
  assert.equal(page.count, 4);
  const head = await counted(alice, { count: 'exact', head: true });
  assert.equal(head.error, null);
  assert.equal(head.count, 4);
  const planned = await counted(alice, { count: 'planned' }).eq('id', 'missing');
  assert.equal(planned.count, 0);
  // Rows of others are never counted.
  const foreign = await counted(bob, { count: 'estimated' });
  assert.deepEqual(foreign.data, []);
  assert.equal(foreign.count, 0);
});

test('single, maybeSingle and unknown tables', async () => {
  const none = await alice.client.from('nodes').select().eq('id', 'missing').single();
  assert.equal(none.error?.code, 'PGRST116');
  const maybeNone = ok(await alice.client.from('nodes').select().eq('id', 'missing').maybeSingle());
  assert.equal(maybeNone, null);
  const many = await alice.client.from('nodes').select().eq('workspace_id', alice.workspace).maybeSingle();
  assert.equal(many.error?.code, 'PGRST116');
  const unknown = await alice.client.from('no_such_table').select();
  assert.equal(unknown.error?.code, 'PGRST205');
});

test('update, delete and an RPC that changes rows', async () => {
  const updated = ok(await alice.client.from('nodes').update({ stars: 4 }).eq('id', nodeIds[2]).select('stars'));
  assert.deepEqual(updated, [{ stars: 4 }]);
  const done = ok(
    await alice.client.rpc('complete_node', { p_id: nodeIds[1], p_tz: 'UTC', p_cascade_children: false }),
  );
  assert.equal(done.parent_now_complete, false);
  const status = ok(await alice.client.from('nodes').select('status').eq('id', nodeIds[1]).single());
  assert.equal(status.status, 'done');
  ok(await alice.client.from('nodes').delete().eq('id', nodeIds[3]));
  const gone = ok(await alice.client.from('nodes').select('id').eq('id', nodeIds[3]));
  assert.deepEqual(gone, []);
});

test('rows are scoped to their users', async () => {
  const seen = ok(await bob.client.from('nodes').select('id').eq('workspace_id', alice.workspace));
  assert.deepEqual(seen, []);
  const changed = ok(await bob.client.from('nodes').update({ title: 'mine now' }).eq('id', nodeIds[0]).select());
  assert.deepEqual(changed, []);
  ok(await bob.client.from('nodes').delete().eq('id', nodeIds[0]));
  const intruder = await bob.client.from('nodes').insert({ id: 'x', title: 'x', workspace_id: alice.workspace });
  assert.equal(intruder.error?.code, '42501');
  const still = ok(await alice.client.from('nodes').select('title').eq('id', nodeIds[0]).single());
  assert.equal(still.title, 'Write the plan');
});

const pngBytes = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
const fileText = 'first line\r\n--not a boundary\r\nlast line';

test('storage: raw uploads, signed addresses, listing and removal', async () => {
  const files = alice.client.storage.from('node-files');
  const path = `${alice.workspace}/${nodeIds[0]}/data-1.json`;
  const uploaded = ok(await files.upload(path, Buffer.from('{"a":1}'), { contentType: 'application/json' }));
  assert.equal(uploaded.path, path);
  assert.equal(uploaded.fullPath, `node-files/${path}`);
  const duplicate = await files.upload(path, Buffer.from('again'), { contentType: 'application/json' });
  assert.ok(duplicate.error, 'an existing node file is never overwritten');
  const signed = ok(await files.createSignedUrl(path, 3600));
  const fetched = await fetch(signed.signedUrl);
  assert.equal(fetched.status, 200);
  assert.equal(await fetched.text(), '{"a":1}');

  const avatars = alice.client.storage.from('avatars');
  const avatar = `${alice.id}/avatar_1.png`;
  ok(await avatars.upload(avatar, pngBytes, { contentType: 'image/png', upsert: true }));
  ok(await avatars.upload(avatar, pngBytes, { contentType: 'image/png', upsert: true }));
  const listed = ok(await avatars.list(alice.id, { limit: 100, offset: 0, sortBy: { column: 'name', order: 'asc' } }));
  assert.deepEqual(listed.map((o) => o.name), ['avatar_1.png']);
  assert.equal(listed[0].metadata.size, pngBytes.length);
  assert.equal(listed[0].metadata.mimetype, 'image/png');
  const removed = ok(await avatars.remove([avatar, `${alice.id}/missing.png`]));
  assert.equal(removed.length, 1);
  assert.deepEqual(ok(await avatars.list(alice.id)), []);
});

test('storage: form uploads', async () => {
  const files = alice.client.storage.from('node-files');
  const path = `${alice.workspace}/${nodeIds[0]}/plan-1.txt`;
  // The client sends a Blob as a multipart form with a cacheControl field.
  ok(await files.upload(path, new Blob([fileText], { type: 'text/plain' }), { cacheControl: '600' }));
  const signed = ok(await files.createSignedUrl(path, 60));
  assert.equal(await (await fetch(signed.signedUrl)).text(), fileText);
  const info = ok(await files.list(`${alice.workspace}/${nodeIds[0]}`, { search: 'plan-1' }));
  const stored = info.find((o) => o.name === 'plan-1.txt')?.metadata;
  assert.deepEqual([stored?.size, stored?.mimetype, stored?.cacheControl], [
    Buffer.byteLength(fileText),
    'text/plain',
    'max-age=600',
  ]);
  const duplicate = await files.upload(path, new Blob(['again']));
  assert.ok(duplicate.error, 'an existing node file is never overwritten');
  const wrongType = await files.upload(`${alice.workspace}/${nodeIds[0]}/run.exe`, new Blob(['MZ']));
  assert.ok(wrongType.error, 'node files keep their list of types');

  const avatars = alice.client.storage.from('avatars');
  ok(await avatars.upload(`${alice.id}/avatar_2.png`, new Blob([pngBytes], { type: 'image/png' }), { upsert: true }));
  const listed = ok(await avatars.list(alice.id));
  assert.deepEqual(
    listed.map((o) => [o.name, o.metadata.size, o.metadata.mimetype]),
    [['avatar_2.png', pngBytes.length, 'image/png']],
  );
  const notImage = await avatars.upload(`${alice.id}/avatar_3.png`, new Blob(['text'], { type: 'text/plain' }));
  assert.ok(notImage.error, 'avatars take images only');
  const intruder = await bob.client.storage
    .from('avatars')
    .upload(`${alice.id}/x.png`, new Blob([pngBytes], { type: 'image/png' }));
  assert.ok(intruder.error, "nobody writes into another user's folder");
});

test('storage: downloads with the session', async () => {
  const files = alice.client.storage.from('node-files');
  const path = `${alice.workspace}/${nodeIds[0]}/notes-1.md`;
  ok(await files.upload(path, Buffer.from(fileText), { contentType: 'text/markdown' }));
  const downloaded = ok(await files.download(path));
  assert.equal(await downloaded.text(), fileText);
  const { data: { session } } = await alice.client.auth.getSession();
  const headers = (token) => ({ apikey: anonKey, Authorization: `Bearer ${token}` });
  const authenticated = await fetch(`${url}/storage/v1/object/authenticated/node-files/${path}`, {
    headers: headers(session.access_token),
  });
  assert.equal(authenticated.status, 200);
  assert.equal(await authenticated.text(), fileText);
  const missing = await files.download(`${alice.workspace}/${nodeIds[0]}/missing.md`);
  assert.equal(missing.error?.statusCode, '404');
  const foreign = await bob.client.storage.from('node-files').download(path);
  assert.ok(foreign.error, 'another user cannot read the file');
  const { data: { session: bobSession } } = await bob.client.auth.getSession();
  const foreignAuthenticated = await fetch(`${url}/storage/v1/object/authenticated/node-files/${path}`, {
    headers: headers(bobSession.access_token),
  });
  assert.equal(foreignAuthenticated.status, 403);
  const anonymous = await fetch(`${url}/storage/v1/object/authenticated/node-files/${path}`, { headers: headers(anonKey) });
  assert.equal(anonymous.status, 401);
});

test('two-factor enrolment and sign-in to aal2', async () => {
  const mfa = alice.client.auth.mfa;
  const factor = ok(await mfa.enroll({ factorType: 'totp', issuer: 'Kirt' }));
  assert.equal(factor.type, 'totp');
  const challenge = ok(await mfa.challenge({ factorId: factor.id }));
  const wrong = await mfa.verify({ factorId: factor.id, challengeId: challenge.id, code: '000000' === totpCode(factor.totp.secret) ? '111111' : '000000' });
  assert.equal(wrong.error?.code, 'mfa_verification_failed');
  const again = ok(await mfa.challenge({ factorId: factor.id }));
  ok(await mfa.verify({ factorId: factor.id, challengeId: again.id, code: totpCode(factor.totp.secret) }));
  const level = ok(await mfa.getAuthenticatorAssuranceLevel());
  assert.equal(level.currentLevel, 'aal2');
  assert.equal(level.nextLevel, 'aal2');

  // A fresh password sign-in starts at aal1 and asks for the second factor.
  const other = newClient();
  ok(await other.auth.signInWithPassword({ email: alice.email, password }));
  const before = ok(await other.auth.mfa.getAuthenticatorAssuranceLevel());
  assert.deepEqual([before.currentLevel, before.nextLevel], ['aal1', 'aal2']);
  const factors = ok(await other.auth.mfa.listFactors());
  assert.deepEqual(factors.totp.map((f) => f.id), [factor.id]);
  // A code is good once: the next step's code, which the server's window still accepts.
  const nextCode = totpCode(factor.totp.secret, Date.now() + 30000);
  ok(await other.auth.mfa.challengeAndVerify({ factorId: factor.id, code: nextCode }));
  const after = ok(await other.auth.mfa.getAuthenticatorAssuranceLevel());
  assert.equal(after.currentLevel, 'aal2');
});

test('refresh rotation and sign-out', async () => {
  const { data: { session } } = await bob.client.auth.getSession();
  const refreshed = ok(await bob.client.auth.refreshSession());
  assert.notEqual(refreshed.session.refresh_token, session.refresh_token);
  // Parallel refreshes of one client moments apart get the same successor.
  const reused = ok(await newClient().auth.refreshSession({ refresh_token: session.refresh_token }));
  assert.equal(reused.session.refresh_token, refreshed.session.refresh_token);
  const current = refreshed.session;
  ok(await bob.client.auth.signOut());
  const afterSignOut = await newClient().auth.getUser(current.access_token);
  assert.ok(afterSignOut.error, 'the signed-out session is gone');
  const refreshAfter = await newClient().auth.refreshSession({ refresh_token: current.refresh_token });
  assert.ok(refreshAfter.error, 'its refresh token is gone too');
});
