// Runs in the program's own script world of the page shown, never in the
// page's: the page's scripts see neither this function nor what it is given.
// Called as (function)(command); the command's "op" says what to do:
//   scan:  lists the controls a fill may touch, with what the page says
//          about each (the program chooses the values);
//   fill:  puts the chosen values into the controls that are still empty,
//          outlines them and watches what the author then puts in;
//   login: fills the user name and password of login forms.
(function (command) {
    'use strict';
    const state = window.__quorvaneFill || (window.__quorvaneFill = {watched: new WeakSet(), filledFrom: new WeakMap()});
    const OUTLINE = '2px solid #e08a00';

    // The page and its frames of the same site (a frame of another origin
    // gives no document).
    function documents() {
        const docs = [];
        const walk = (doc) => {
            docs.push(doc);
            for (const frame of doc.querySelectorAll('iframe, frame')) {
                let inner = null;
                try {
                    inner = frame.contentDocument;
                } catch (e) {
                    inner = null;
                }
                if (inner && inner.location.hostname === document.location.hostname)
                    walk(inner);
            }
        };
        walk(document);
        return docs;
    }

    // A form whose action leads to another host is never filled.
    function postsElsewhere(el, doc) {
        const form = el.form;
        if (!form || !form.hasAttribute('action'))
            return false;
        let target;
        try {
            target = new URL(form.getAttribute('action'), doc.baseURI);
        } catch (e) {
            return true;
        }
        if (target.protocol !== 'http:' && target.protocol !== 'https:')
            return target.protocol !== 'javascript:';
        return target.hostname.toLowerCase() !== doc.location.hostname.toLowerCase();
    }

    // "text", "select", "password" or "" for controls that are never filled
    // (hidden, file, checkbox, radio, buttons, lists of several choices,
    // search boxes).
    function kind(el) {
        if (el.tagName === 'TEXTAREA')
            return 'text';
        if (el.tagName === 'SELECT')
            return el.multiple ? '' : 'select';
        const type = el.type;
        // A site's search box is no part of a submission.
        if (type === 'search' || (el.form && el.form.getAttribute('role') === 'search'))
            return '';
        if (['text', 'email', 'url', 'tel', 'number'].includes(type))
            return 'text';
        return type === 'password' ? 'password' : '';
    }

    // Disabled, read-only and unseen controls (traps for robots among them)
    // are left alone.
    function usable(el) {
        if (el.disabled || el.readOnly || el.getClientRects().length === 0)
            return false;
        const style = el.ownerDocument.defaultView.getComputedStyle(el);
        return style.visibility !== 'hidden' && style.display !== 'none';
    }

    function squash(text) {
        return (text || '').replace(/\s+/g, ' ').trim();
    }

    // The text of the control's label, else the text just before it.
    function labelText(el) {
        if (el.labels && el.labels.length)
            return squash(el.labels[0].textContent);
        const by = el.getAttribute('aria-labelledby');
        if (by) {
            const text = squash(by.split(/\s+/).map((id) => {
                const node = el.ownerDocument.getElementById(id);
                return node ? node.textContent : '';
            }).join(' '));
            if (text)
                return text;
        }
        let node = el;
        for (let depth = 0; node && depth < 4; ++depth) {
            for (let prev = node.previousSibling; prev; prev = prev.previousSibling) {
                if (prev.nodeType === Node.ELEMENT_NODE
                    && (prev.matches('input, select, textarea, button') || prev.querySelector('input, select, textarea')))
                    return '';
                const text = squash(prev.textContent);
                if (text)
                    return text;
            }
            node = node.parentElement;
            if (!node || node.matches('form, body'))
                break;
        }
        return '';
    }

    function isEmpty(el) {
        if (el.tagName !== 'SELECT')
            return el.value === '';
        // A drop-down counts as empty while it shows its first choice or
        // one without a value, as the page made it.
        const initial = Array.from(el.options).findIndex((o) => o.defaultSelected);
        return el.selectedIndex < 0 || el.value === '' || el.selectedIndex === (initial < 0 ? 0 : initial);
    }

    function keyOf(el) {
        const name = el.getAttribute('name');
        if (name)
            return name;
        return el.id ? '#' + el.id : '';
    }

    // The fillable controls, in page order; their index is how the program
    // names them.
    function controls() {
        const list = [];
        for (const doc of documents()) {
            for (const el of doc.querySelectorAll('input, textarea, select')) {
                const k = kind(el);
                if ((k === 'text' || k === 'select') && usable(el) && !postsElsewhere(el, doc))
                    list.push(el);
            }
        }
        return list;
    }

    function describe(el) {
        return {
            key: keyOf(el),
            texts: [el.getAttribute('name') || '', el.id || '', el.getAttribute('autocomplete') || '',
                    el.getAttribute('placeholder') || '', el.getAttribute('aria-label') || '', labelText(el)],
            maxLength: el.tagName === 'SELECT' ? -1 : el.maxLength,
            select: el.tagName === 'SELECT',
            options: el.tagName === 'SELECT' ? Array.from(el.options).map((o) => [o.value, squash(o.text)]) : [],
            empty: isEmpty(el),
            host: el.ownerDocument.location.hostname,
        };
    }

    // Sets a value as typing would, so that the page's own scripts see it.
    function put(el, value) {
        el.value = value;
        el.dispatchEvent(new Event('input', {bubbles: true}));
        el.dispatchEvent(new Event('change', {bubbles: true}));
        el.style.outline = OUTLINE;
    }

    // What the author puts into a watched control is reported to the
    // program by a console line that starts with the run's token.
    function watch(el, token) {
        if (state.watched.has(el))
            return;
        state.watched.add(el);
        const report = () => {
            if (state.filling)
                return;
            console.log(token + JSON.stringify({host: el.ownerDocument.location.hostname, key: keyOf(el),
                                                value: el.value, filledFrom: state.filledFrom.get(el) || ''}));
        };
        el.addEventListener('change', report);
    }

    if (command.op === 'scan')
        return controls().map(describe);

    if (command.op === 'fill') {
        const list = controls();
        const chosen = new Map(command.values.map((v) => [v[0], v]));
        let filled = 0;
        state.filling = true;
        try {
            list.forEach((el, index) => {
                if (!isEmpty(el))
                    return;
                const choice = chosen.get(index);
                if (choice && keyOf(el) === choice[3]) {
                    put(el, choice[1]);
                    state.filledFrom.set(el, choice[2]);
                    ++filled;
                }
                watch(el, command.token);
            });
        } finally {
            state.filling = false;
        }
        const left = list.filter((el) => el.tagName !== 'SELECT' && el.value === '').length;
        return {filled: filled, empty: left};
    }

    if (command.op === 'login') {
        const allowed = (host) => {
            const bare = (h) => h.toLowerCase().replace(/^www\./, '');
            return command.hosts.some((h) => bare(h) === bare(host));
        };
        const result = {forms: 0, user: 0, password: 0, withheld: 0};
        for (const doc of documents()) {
            const seen = new Set();
            for (const pass of doc.querySelectorAll('input')) {
                if (pass.type !== 'password' || !usable(pass) || postsElsewhere(pass, doc))
                    continue;
                const scope = pass.form || doc;
                if (seen.has(scope))
                    continue; // a form's second password box repeats the first
                seen.add(scope);
                ++result.forms;
                // The user name: the last text box before the password.
                let user = null;
                for (const el of scope.querySelectorAll('input')) {
                    if (el === pass)
                        break;
                    if (kind(el) === 'text' && usable(el))
                        user = el;
                }
                if (user && user.value === '' && command.user) {
                    put(user, command.user);
                    ++result.user;
                }
                if (!allowed(doc.location.hostname)) {
                    ++result.withheld;
                    continue;
                }
                if (pass.value === '' && command.password) {
                    put(pass, command.password);
                    ++result.password;
                }
            }
        }
        return result;
    }
    return null;
})
