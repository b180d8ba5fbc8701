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
        if (type === 'search' || el.closest('[role=search]'))
            return '';
        if (['text', 'email', 'url', 'tel', 'number', 'date'].includes(type))
            return 'text';
        return type === 'password' ? 'password' : '';
    }

    // Controls that are disabled, read-only or not laid out at all are
    // left alone.
    function usable(el) {
        return !el.disabled && !el.readOnly && el.getClientRects().length > 0;
    }

    // A laid-out control that a person still cannot see or reach: a trap for
    // robots. Off the page's scrollable area, zero-sized, fully transparent,
    // clipped away, hidden or aria-hidden, or inside such an element (or
    // such a frame).
    function unseen(el) {
        const doc = el.ownerDocument;
        const view = doc.defaultView;
        const box = el.getBoundingClientRect();
        const own = view.getComputedStyle(el);
        if (box.width < 2 || box.height < 2 || parseFloat(own.width) === 0 || parseFloat(own.height) === 0)
            return true;
        const left = box.left + view.scrollX;
        const top = box.top + view.scrollY;
        const page = doc.documentElement;
        if (box.right + view.scrollX <= 0 || box.bottom + view.scrollY <= 0
            || left >= Math.max(page.scrollWidth, page.clientWidth)
            || top >= Math.max(page.scrollHeight, page.clientHeight))
            return true;
        for (let node = el; node && node.nodeType === Node.ELEMENT_NODE; node = node.parentElement) {
            const style = view.getComputedStyle(node);
            if (style.visibility === 'hidden' || style.visibility === 'collapse' || parseFloat(style.opacity) === 0
                || node.getAttribute('aria-hidden') === 'true')
                return true;
            const clip = /^rect\(\s*(-?[\d.]+)px,?\s*(-?[\d.]+)px,?\s*(-?[\d.]+)px,?\s*(-?[\d.]+)px\s*\)$/.exec(style.clip);
            if (clip && (clip[3] - clip[1] < 2 || clip[2] - clip[4] < 2))
                return true;
            if (/inset\(\s*(50|100)%|circle\(\s*0(px)?\s*(at|\))|polygon\(\s*0(px)? 0(px)?,\s*0(px)? 0(px)?,\s*0(px)? 0(px)?\s*\)/.test(style.clipPath))
                return true;
            // A box that hides what overflows it and leaves none of the
            // control in view.
            if (node !== el && node !== doc.body && node !== page) {
                const outer = node.getBoundingClientRect();
                const cut = (overflow) => overflow === 'hidden' || overflow === 'clip';
                if ((cut(style.overflowX) && Math.min(box.right, outer.right) - Math.max(box.left, outer.left) < 2)
                    || (cut(style.overflowY) && Math.min(box.bottom, outer.bottom) - Math.max(box.top, outer.top) < 2))
                    return true;
            }
        }
        const frame = view.frameElement;
        return !!frame && unseen(frame);
    }

    // A login box: its form holds a password box and at most two other text
    // boxes (Fill login fills those). A submission form that also asks for
    // an account's password is no login box.
    function inLoginForm(el) {
        const form = el.form;
        if (!form || !Array.from(form.elements).some((other) => other.type === 'password'))
            return false;
        return Array.from(form.elements).filter((other) => kind(other) === 'text' && usable(other)).length <= 2;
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

    // The fillable controls, in page order (their index is how the program
    // names them), and how many were passed over as unseen traps.
    function controls() {
        const list = [];
        let traps = 0;
        for (const doc of documents()) {
            for (const el of doc.querySelectorAll('input, textarea, select')) {
                const k = kind(el);
                if ((k !== 'text' && k !== 'select') || !usable(el) || postsElsewhere(el, doc) || inLoginForm(el))
                    continue;
                if (unseen(el))
                    ++traps;
                else
                    list.push(el);
            }
        }
        return {list: list, traps: traps};
    }

    // The path of a form's action: a search form says so there
    // ("/search.php"); the host says nothing.
    function actionPath(form) {
        try {
            const target = new URL(form.getAttribute('action') || '', form.ownerDocument.baseURI);
            return target.pathname + target.search;
        } catch (e) {
            return '';
        }
    }

    function buttonTexts(form) {
        return Array.from(form.querySelectorAll('button, input[type=submit], input[type=button], input[type=image]'))
            .map((b) => squash(b.tagName === 'BUTTON' ? b.textContent : b.value || b.alt)
                        || b.getAttribute('aria-label') || b.title || '');
    }

    function describe(el) {
        const form = el.form;
        return {
            name: el.getAttribute('name') || '',
            id: el.id || '',
            autocomplete: el.getAttribute('autocomplete') || '',
            placeholder: el.getAttribute('placeholder') || '',
            ariaLabel: el.getAttribute('aria-label') || '',
            label: labelText(el),
            type: el.tagName === 'SELECT' ? 'select' : el.tagName === 'TEXTAREA' ? 'textarea' : el.type,
            maxLength: el.tagName === 'SELECT' ? -1 : el.maxLength,
            options: el.tagName === 'SELECT' ? Array.from(el.options).map((o) => [o.value, squash(o.text)]) : [],
            form: form ? [actionPath(form), form.getAttribute('name') || '', form.id || '', form.className || ''] : [],
            buttons: form ? buttonTexts(form) : [],
            fields: form ? Array.from(form.elements).filter((other) => kind(other) === 'text' && usable(other)
                                                                       && !unseen(other)).length : 0,
            empty: isEmpty(el),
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

    if (command.op === 'scan') {
        const found = controls();
        return {controls: found.list.map(describe), traps: found.traps};
    }

    if (command.op === 'fill') {
        const list = controls().list;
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
        // The text boxes still empty, by index: the program knows why.
        const left = [];
        list.forEach((el, index) => {
            if (el.tagName !== 'SELECT' && el.value === '')
                left.push(index);
        });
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
                if (pass.type !== 'password' || !usable(pass) || unseen(pass) || postsElsewhere(pass, doc))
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
                    if (kind(el) === 'text' && usable(el) && !unseen(el))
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
